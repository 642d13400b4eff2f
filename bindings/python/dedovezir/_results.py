"""The results: bitmap files the library made, the logos among them with their dots and their
printer streams, and the command that prints a logo stored in the printer."""

from __future__ import annotations

import io
import os
from typing import TYPE_CHECKING, Any, Optional, Union

from . import _native
from ._errors import raises_host_failures
from ._options import printer_options, text
from ._sending import DestinationType, send
from ._sources import display_name, library_path
from ._vocabulary import DEFAULT_KEY, KEY_RULE, PRINTER_OPTIONS, PRINTERS

if TYPE_CHECKING:  # only for the annotations: neither is needed at run time
    import numpy
    import PIL.Image


def _u16(data: bytes, at: int) -> int:
    return int.from_bytes(data[at:at + 2], "little")


def _i32(data: bytes, at: int) -> int:
    return int.from_bytes(data[at:at + 4], "little", signed=True)


class Bitmap:
    """A bitmap file the library wrote: ``.bmp`` holds its bytes."""

    def __init__(self, bmp: bytes) -> None:
        if len(bmp) < 54 or bmp[:2] != b"BM":
            raise ValueError("bmp: not a bitmap file")
        self.bmp: bytes = bmp
        #: Width and height in pixels.
        self.width: int = _i32(bmp, 18)
        self.height: int = abs(_i32(bmp, 22))
        #: 1 or 8 for a logo or an extraction, 24 for a resized or corrected picture.
        self.bits_per_pixel: int = _u16(bmp, 28)

    def __repr__(self) -> str:
        return (f"{type(self).__name__}({self.width} x {self.height}, "
                f"{self.bits_per_pixel}-bit, {len(self.bmp)} bytes)")

    @raises_host_failures
    def save(self, path: Union[str, "os.PathLike[str]"]) -> None:
        """Writes the bitmap file to ``path``, as the library writes its outputs: into a
        temporary file beside it, renamed over ``path`` when complete, so an earlier file there
        stays as it was when the write fails (``CreateError``; ``DestinationError`` for an
        empty path)."""
        if not isinstance(path, (str, os.PathLike)):
            raise TypeError(f"path must be a str or os.PathLike[str], not {type(path).__name__}")
        _native.write_output(library_path(path, "path"), self.bmp, display_name(path))

    def to_pil(self) -> "PIL.Image.Image":
        """The bitmap as Pillow reads it: mode ``1`` for a black logo, ``P`` with its palette
        for other print colours, ``RGB`` for 24 bits (``.convert("RGB")`` gives colours
        throughout). Needs Pillow."""
        try:
            from PIL import Image
        except ImportError as error:
            raise ImportError("Bitmap.to_pil() needs Pillow (python3-pil)") from error
        image = Image.open(io.BytesIO(self.bmp))
        image.load()
        return image


def _formats_in_words() -> str:
    def takes(row: dict) -> str:
        keywords = [keyword for keyword, option in PRINTER_OPTIONS.items()
                    if option["name"] in row["options"]]
        return f" (options: {', '.join(keywords)})" if keywords else ""
    return "\n".join(f"        - ``\"{row['name']}\"``: {row['summary']}{takes(row)};"
                     for row in PRINTERS)


def _option_values(row: dict) -> str:
    if "choices" in row:
        return ", ".join(f"``{choice!r}``" for choice in row["choices"])
    if "rule" in row:
        return row["rule"]
    return f"{row['min']} to {row['max']}"


def _options_in_words() -> str:
    return "\n".join(
        f"        - ``{keyword}``: {row['summary']}; {_option_values(row)}"
        + (f" (default ``{row['default']!r}``)" if row["default"] else "") + ";"
        for keyword, row in PRINTER_OPTIONS.items())


class Logo(Bitmap):
    """A logo (or an extraction): a 1-bit or 8-bit palette bitmap.

    Palette entry 0 holds the first (darker) print colour, entry 1 the second one in an
    8-bit logo, and the rest are white.
    """

    def dots(self) -> "numpy.ndarray":
        """The colour plane of every pixel, as a ``height x width`` uint8 NumPy array, top
        row first: 0 prints nothing (white), 1 the first print colour, 2 the second. Needs
        NumPy."""
        try:
            import numpy as np
        except ImportError as error:
            raise ImportError("Logo.dots() needs NumPy (python3-numpy)") from error
        bits = self.bits_per_pixel
        stride = ((self.width * bits + 31) // 32) * 4
        offset = int.from_bytes(self.bmp[10:14], "little")
        rows = np.frombuffer(self.bmp, np.uint8, count=stride * self.height, offset=offset)
        rows = rows.reshape(self.height, stride)[::-1]  # bottom row first in the file
        if bits == 1:
            index = np.unpackbits(rows, axis=1)[:, :self.width]
            return (index == 0).astype(np.uint8)
        index = rows[:, :self.width]
        planes = np.zeros(index.shape, np.uint8)
        planes[index == 0] = 1
        planes[index == 1] = 2
        return planes

    @raises_host_failures
    def printer(self, format: str, key: Optional[str] = None, **options: Any) -> bytes:
        format = text("format", format)
        key = text("key", key, True)
        return _native.print_logo(self.bmp, format, key, printer_options(options))

    printer.__doc__ = f"""The command stream that prints this logo, in one of ``PRINTER_FORMATS``:

{_formats_in_words()}

        A format that stores the logo in the printer keeps it under ``key`` ({KEY_RULE};
        default ``{DEFAULT_KEY!r}``); ``nv_print_command(key)`` prints it. Without framing
        options the stream holds the picture alone (no initialise, alignment, cut or feed
        commands), so that it can go into the middle of a receipt. A logo wider or taller
        than the format, the ``paper`` or the ``label`` takes, or with two colours for a
        one-colour format, raises ``ValueError`` naming the numbers.

        The options of a format (``PRINTER_OPTIONS``) are keywords, the names of ``logoimg``'s
        options with ``_`` for ``-``; each value is a str as ``logoimg`` takes it, an int for
        a number, or a bool for off and on:

{_options_in_words()}

        An option the format does not take, a value outside its range and two options at
        odds raise ``ValueError`` with the host's words, which name what is accepted.
        """


    def send(self, dest: DestinationType, format: str, key: Optional[str] = None, *,
             timeout: Optional[float] = None, baud: Optional[int] = None,
             flow: Optional[str] = None, check_status: bool = False, **options: Any) -> None:
        """Sends ``self.printer(format, key, **options)`` to ``dest`` (a path, a device,
        ``"tcp://HOST[:PORT]"``, a serial line, ``"-"``, or on Windows ``"printer:NAME"``)
        with ``dedovezir.send``'s link options (``timeout``, ``baud``, ``flow``,
        ``check_status``). ``check_status`` asks in ESC/POS: another format's stream
        raises ``ValueError``. The stream is made before anything is sent."""
        if check_status and not text("format", format).startswith("escpos"):
            raise ValueError(f"check_status asks the printer in ESC/POS, and {format} printers "
                             "answer in a language of their own")
        send(dest, self.printer(format, key, **options), timeout=timeout, baud=baud,
             flow=flow, check_status=check_status)


@raises_host_failures
def nv_delete_command(key: Optional[str] = None, *, all: bool = False) -> bytes:
    """The ESC/POS command that deletes the logo stored under ``key`` (``GS ( L`` function
    66), or with ``all=True`` every stored logo (function 65), as ``logoimg nv-delete``
    writes it. Give one of the two: both or neither raise ``ValueError``."""
    key = text("key", key, True)
    if not isinstance(all, bool):
        raise TypeError(f"all must be a bool, not {type(all).__name__}")
    if (key is None) != all:
        raise ValueError("give key (one stored logo) or all=True (every one)")
    return _native.delete_stored_logos(key)


@raises_host_failures
def nv_print_command(key: str = DEFAULT_KEY) -> bytes:
    """The ESC/POS command that prints the logo stored with ``Logo.printer("escpos-nv",
    key)``; send it on every receipt instead of the logo itself."""
    return _native.print_stored_logo(text("key", key))


@raises_host_failures
def zpl_print_command(graphic_name: str, **options: Any) -> bytes:
    """The ZPL label that prints the graphic stored with ``Logo.printer("zpl",
    graphic_name=NAME)`` (``^XA^FO0,0^XGR:NAME.GRF,1,1^FS^XZ``), as ``logoimg zpl-print``
    writes it; with ``fragment=True`` the ``^XG`` field alone, for a label of one's own.
    Send it with every job instead of the graphic itself. Any other option, and a name that
    breaks the rule, raise ``ValueError`` with the host's words."""
    texts = printer_options({"graphic_name": text("graphic_name", graphic_name), **options})
    return _native.print_stored_graphic(texts)
