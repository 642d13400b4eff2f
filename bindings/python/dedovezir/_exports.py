"""The four C exports and their parameter record, run exactly as the C library runs them on a
source file's bytes."""

from __future__ import annotations

import dataclasses
from typing import Any, Mapping, Optional, Sequence, Tuple, Union

from . import _native
from ._options import INT32, UINT32, record_fields
from ._sources import file_bytes

#: The four exports by name.
EXPORTS: Tuple[str, ...] = (
    "QORLogoImgProc", "QORLogoImgReSize", "QORLogoImgBrightness", "QORLogoImgExtractPix",
)
COMMANDS = dict(zip(EXPORTS, (_native.Command.LOGO, _native.Command.RESIZE,
                              _native.Command.BRIGHTNESS, _native.Command.EXTRACT)))


@dataclasses.dataclass
class LogoImgParam:
    """The parameter record of the four exports, field for field as in ``logo_api.h``.

    ``colors`` is a sequence of 0x00BBGGRR values (red in the low byte) or None for a null
    pointer. Which export reads which field: width, height (logo, resize, extract);
    colorCount, colors (logo, extract); halftone (logo); brightness (logo, brightness);
    pixelFormat (extract).
    """

    width: int = 0
    height: int = 0
    colorCount: int = 0
    colors: Optional[Sequence[int]] = None
    halftone: int = 0
    brightness: int = 0
    pixelFormat: int = 0


_FIELDS = tuple(field.name for field in dataclasses.fields(LogoImgParam))


def _checked_int(name: str, value: Any, limits: Tuple[int, int]) -> int:
    if not isinstance(value, int):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if not limits[0] <= value <= limits[1]:
        raise ValueError(f"{name} must fit a {'signed' if limits[0] else 'unsigned'} "
                         f"32-bit field, not {value}")
    return int(value)


def _record_of(record: Union[LogoImgParam, Mapping[str, Any], None]) -> Optional[LogoImgParam]:
    if record is None or isinstance(record, LogoImgParam):
        return record
    if isinstance(record, Mapping):
        unknown = [key for key in record if key not in _FIELDS]
        if unknown:
            raise ValueError(f"record: unknown field {unknown[0]!r} (fields: {', '.join(_FIELDS)})")
        return LogoImgParam(**record)
    raise TypeError(f"record must be a LogoImgParam, a dict or None, not {type(record).__name__}")


def _colors_read(export: str, record: LogoImgParam) -> int:
    """How many entries of ``colors`` the export reads for this record, as the host counts
    them: a C array shorter than that would be read past its end."""
    return _native.colors_read(COMMANDS[export], record.colorCount, record.pixelFormat)


def _fields_of(export: str, record: LogoImgParam) -> Tuple[Any, ...]:
    """The record's fields, checked to fit their C types."""
    color_count = _checked_int("colorCount", record.colorCount, INT32)
    fields = dict(width=_checked_int("width", record.width, INT32),
                  height=_checked_int("height", record.height, INT32),
                  halftone=_checked_int("halftone", record.halftone, INT32),
                  brightness=_checked_int("brightness", record.brightness, INT32),
                  pixel_format=_checked_int("pixelFormat", record.pixelFormat, UINT32))
    colors = None
    if record.colors is not None:
        if isinstance(record.colors, (str, bytes)) or not isinstance(record.colors, Sequence):
            raise TypeError("colors must be a sequence of ints or None, "
                            f"not {type(record.colors).__name__}")
        colors = [_checked_int("colors[%d]" % i, c, UINT32) for i, c in enumerate(record.colors)]
        needed = _colors_read(export, record)
        if len(colors) < needed:
            raise ValueError(f"colors has {len(colors)} entries, but {export} reads "
                             f"{needed} with colorCount {color_count}")
        # Room for every entry any export reads, so the array is never read past its end.
        colors += [0] * (2 - len(colors))
    return record_fields(color_count=color_count, colors=colors, **fields)


def run(export_name: str, source_bytes: Union[bytes, bytearray, memoryview, None],
        record: Union[LogoImgParam, Mapping[str, Any], None]) -> Tuple[int, Optional[bytes]]:
    """Runs one of the four C exports exactly as the C library does.

    ``export_name`` is one of ``EXPORTS`` (``"QORLogoImgProc"``, ``"QORLogoImgReSize"``,
    ``"QORLogoImgBrightness"``, ``"QORLogoImgExtractPix"``). ``source_bytes`` is the
    content of a ``.bmp`` source file, or None for a missing source (status 17). ``record``
    is a ``LogoImgParam``, a dict with some of its seven field names (the others 0 and
    ``colors`` None), or None for a missing record (status 18).

    Returns ``(status, bytes)``: the status code the export returns and, when it is 0, the
    bytes of the file it wrote; otherwise ``(status, None)``. No status raises. A record
    whose ``colors`` has fewer entries than the export reads raises ``ValueError``: the C
    library would read past the array.
    """
    if not isinstance(export_name, str):
        raise TypeError(f"export_name must be a str, not {type(export_name).__name__}")
    if export_name not in EXPORTS:
        raise ValueError(f"export_name: unknown export {export_name!r} "
                         f"(one of {', '.join(EXPORTS)})")
    if source_bytes is not None and not isinstance(source_bytes, (bytes, bytearray, memoryview)):
        raise TypeError("source_bytes must be bytes or None, "
                        f"not {type(source_bytes).__name__}")
    checked = _record_of(record)
    fields = None if checked is None else _fields_of(export_name, checked)
    file = None if source_bytes is None else file_bytes(source_bytes)
    return _native.run_export(COMMANDS[export_name], file, fields)
