"""The host layer's words and defaults (statuses, colours, halftones, printer formats, source
formats, the key rule), read once from the native module's description of its tables, so
that the package keeps no list of its own."""

from __future__ import annotations

import json
from typing import Any, Dict, List, Tuple

from . import _native

_TABLES: Dict[str, Any] = json.loads(_native.vocabulary())

#: Every status's C name by its code, success first.
STATUS_NAMES: Dict[int, str] = {row["code"]: row["name"] for row in _TABLES["statuses"]}
_CODES = {name: code for code, name in STATUS_NAMES.items()}

SUCCESS = _CODES["LOGOIMG_SUCCESS"]
ERR_SOURCE = _CODES["LOGOIMG_ERR_SOURCE"]
ERR_PARAM = _CODES["LOGOIMG_ERR_PARAM"]
ERR_DEST = _CODES["LOGOIMG_ERR_DEST"]
ERR_MEMORY = _CODES["LOGOIMG_ERR_MEMORY"]
ERR_CREATE = _CODES["LOGOIMG_ERR_CREATE"]
ERR_FORMAT = _CODES["LOGOIMG_ERR_FORMAT"]

#: The colour names, in the host's order.
COLOR_NAMES: Tuple[str, ...] = tuple(row["name"] for row in _TABLES["colors"])

#: The halftone names by value.
HALFTONE_NAMES: Dict[int, str] = {row["value"]: row["name"] for row in _TABLES["halftones"]}

#: The tone settings of the tone-keeping methods, as the host describes them: ``gamma``
#: (``default``, ``min``, ``max``, its ``names``) and ``stretch`` (``default``, ``choices``).
TONE: Dict[str, Any] = _TABLES["tone"]
#: A stretch's words for off and on, in that order.
STRETCH_CHOICES: Tuple[str, str] = tuple(TONE["stretch"]["choices"])  # type: ignore[assignment]

#: The printer formats, in the order lists show them, with what the host says of each.
PRINTERS: List[Dict[str, Any]] = _TABLES["printers"]
PRINTER_FORMATS: Tuple[str, ...] = tuple(row["name"] for row in PRINTERS)

#: The printer options beyond the format and the key, by their keyword in Python (the host's
#: name with "_" for "-": ``band_rows`` for ``band-rows``), each with what the host says of
#: it: ``name``, ``summary``, the ``formats`` that take it, its ``min`` and ``max``, its
#: ``choices`` or its ``rule``, and its ``default`` as text.
PRINTER_OPTIONS: Dict[str, Dict[str, Any]] = {row["name"].replace("-", "_"): row
                                              for row in _TABLES["printerOptions"]}

#: The paper and label presets: ``papers`` (each ``name``, ``printableMm`` and its ``dots``
#: at each of ``dpis``), ``defaultDpi``, ``labelRule``, and the ``paperFormats`` and
#: ``labelFormats`` that take them.
PRESETS: Dict[str, Any] = _TABLES["presets"]

#: The picture formats a source file may hold in this build ("BMP", "PNG").
SOURCE_FORMATS: Tuple[str, ...] = tuple(row["name"] for row in _TABLES["sources"])

#: What a printer key must be, in words.
KEY_RULE: str = _TABLES["keyRule"]

_DEFAULTS = _TABLES["defaults"]
DEFAULT_MAX_PIXELS: int = _DEFAULTS["maxPixels"]
DEFAULT_HALFTONE: str = HALFTONE_NAMES[_DEFAULTS["halftone"]]
DEFAULT_BRIGHTNESS: int = _DEFAULTS["brightness"]
DEFAULT_KEY: str = _DEFAULTS["key"]
DEFAULT_COLOR_NAME: str = next(row["name"] for row in _TABLES["colors"]
                               if row["value"] == _DEFAULTS["color"])
