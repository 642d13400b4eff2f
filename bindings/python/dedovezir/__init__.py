"""Logo pictures for one- and two-colour receipt and label printers.

The library reads a picture, brings it to the printer's size and halftones it into a 1-bit
logo (one print colour and white) or an 8-bit logo (two print colours and white): by
default with ``dbs``, which keeps the picture's tones best, or as the C exports do
(``halftone="dither"``: brightness and levels corrected, 16 levels thresholded block by
block).

Pictures in, logos out, with the names and defaults of the ``logoimg`` tool:

    logo(source, *, width=None, height=None, colors=("black",), halftone="dbs",
         gamma=None, stretch=None, brightness=3) -> Logo
    resize(source, *, width, height) -> Bitmap
    brightness(source, *, level=3) -> Bitmap
    extract(source, *, width, height, keys, format=2, other_index=None) -> Logo

A source is a path (a BMP or PNG file, told apart by its content, whatever its name), the
bytes of a BMP or PNG file, a Pillow image, or a NumPy array (H x W x 3 RGB, or H x W x 4
RGBA laid over white). A ``Bitmap`` has ``.bmp`` (the bitmap file's bytes), ``.width``,
``.height``, ``.save(path)`` and ``.to_pil()``; a ``Logo`` adds ``.dots()`` (a NumPy array
of colour planes) and ``.printer(format, key=None, **options)`` (the bytes to send to a
printer, in one of ``PRINTER_FORMATS``, with the format's options of ``PRINTER_OPTIONS`` as
keywords: ``compression="acs"``, ``dpi=300``, ``fragment=True``, and the paper and framing:
``paper="80mm"``, ``label="4x6in"``, ``align="center"``, ``init=True``, ``feed=3``,
``cut=True``); ``nv_print_command(key)`` prints a logo stored in the printer's memory,
``nv_delete_command(key)`` (or ``all=True``) deletes it, ``zpl_print_command(graphic_name)``
prints a graphic stored in a ZPL printer. ``logo(..., paper="80mm")`` or ``label="4x6in"``
(with ``dpi``) makes the logo as wide as the paper, or as large as the label holds, when
neither ``width`` nor ``height`` is given; ``PRESETS`` lists the papers and their dots.
``Logo.send(dest, format, ...)`` and ``send(dest, stream)``
send a stream where ``logoimg`` sends it (a file, a device, ``tcp://HOST[:PORT]``, a serial
line, ``printer:NAME`` on Windows); ``printer_status(dest)`` asks an ESC/POS printer how it
is.

The four C exports, exactly as the C library runs them:

    run(export_name, source_bytes, record) -> (status, bytes or None)

Failures raise an exception per status, each a subclass of ``dedovezir.Error`` with
``.status``: ``SourceError`` (17), ``ParamError`` (18), ``DestinationError`` (19),
``OutOfMemoryError`` (32), ``CreateError`` (51), ``FormatError`` (52); a link to a printer
raises a ``LinkError`` (60 to 69) of its kind. A wrong type or option
raises ``TypeError`` or ``ValueError`` naming it. Pillow and NumPy are optional: paths and
bytes need neither.

The package is an adapter over the library's host layer, which the command line and the
WebAssembly module share: the same sources, the same words and the same outputs.
Conversions release the interpreter lock while they run, so threads convert in parallel.
"""

from __future__ import annotations

import warnings
from typing import Optional, Sequence, Union

from . import _native
from ._errors import (CreateError, DestinationError, Error, FormatError, HostNotFoundError,
                      LineSettingError, LinkError, NoSuchLineError, OutOfMemoryError,
                      ParamError, PrinterAnswerError, PrinterClosedError, PrinterNotReadyError,
                      PrinterRefusedError, PrinterTimeoutError, PrinterUnreachableError,
                      SourceError, raises_host_failures)
from ._exports import COMMANDS as _COMMANDS, EXPORTS, LogoImgParam, run
from ._options import ColorType
from ._options import colors as _colors, halftone as _halftone, level as _level
from ._options import print_colors as _print_colors, record_fields as _record_fields
from ._options import side as _side, text as _text, tone as _tone
from ._results import Bitmap, Logo, nv_delete_command, nv_print_command, zpl_print_command
from ._sending import PrinterStatus, printer_status, send
from ._sources import SourceType, open_source as _open_source
# The status codes (SUCCESS, ERR_SOURCE, ...) are the package's attributes too.
from ._vocabulary import (DEFAULT_BRIGHTNESS as _DEFAULT_BRIGHTNESS,
                          DEFAULT_COLOR_NAME as _DEFAULT_COLOR_NAME,
                          DEFAULT_HALFTONE as _DEFAULT_HALFTONE, DEFAULT_MAX_PIXELS,
                          ERR_CREATE, ERR_DEST, ERR_FORMAT, ERR_MEMORY, ERR_PARAM, ERR_SOURCE,
                          PRESETS, PRINTER_FORMATS, PRINTER_OPTIONS, STATUS_NAMES, SUCCESS)

__version__ = "1.1.0"

__all__ = [
    "logo", "resize", "brightness", "extract", "run", "Bitmap", "Logo", "LogoImgParam",
    "Error", "SourceError", "ParamError", "DestinationError", "OutOfMemoryError",
    "CreateError", "FormatError", "EXPORTS", "STATUS_NAMES", "PRINTER_FORMATS",
    "PRINTER_OPTIONS", "PRESETS", "nv_print_command", "nv_delete_command", "zpl_print_command",
    "DEFAULT_MAX_PIXELS",
    "send", "printer_status", "PrinterStatus", "LinkError", "HostNotFoundError",
    "PrinterRefusedError", "PrinterUnreachableError", "PrinterTimeoutError",
    "PrinterClosedError", "NoSuchLineError", "LineSettingError", "PrinterNotReadyError",
    "PrinterAnswerError",
]

_LOGO, _RESIZE, _BRIGHTNESS, _EXTRACT = _COMMANDS.values()

# The public classes and functions live in the package's own modules; they show as the
# package's.
for _public in (Bitmap, Logo, LogoImgParam, Error, SourceError, ParamError, DestinationError,
                OutOfMemoryError, CreateError, FormatError, run, nv_print_command,
                nv_delete_command, zpl_print_command, send, printer_status, PrinterStatus,
                LinkError, HostNotFoundError, PrinterRefusedError, PrinterUnreachableError,
                PrinterTimeoutError, PrinterClosedError, NoSuchLineError, LineSettingError,
                PrinterNotReadyError, PrinterAnswerError):
    _public.__module__ = __name__
del _public


@raises_host_failures
def logo(source: SourceType, *, width: Optional[int] = None, height: Optional[int] = None,
         colors: Union[ColorType, Sequence[ColorType]] = (_DEFAULT_COLOR_NAME,),
         halftone: Union[str, int] = _DEFAULT_HALFTONE,
         gamma: Optional[Union[int, str]] = None, stretch: Optional[bool] = None,
         brightness: int = _DEFAULT_BRIGHTNESS, max_pixels: int = DEFAULT_MAX_PIXELS,
         paper: Optional[str] = None, label: Optional[str] = None,
         dpi: Union[int, str, None] = None) -> Logo:
    """Converts a picture into a logo for printing in one or two colours, as
    ``logoimg logo`` does.

    The picture is resized (when ``width`` or ``height`` differ from its own size; with
    one of them the other follows the picture's proportions, rounded half up and at least 1,
    and with neither it keeps its own size). With the exports' methods (grey, dither,
    diffusion) it is passed through the brightness curve and auto-levels, reduced to 16
    levels and thresholded block by block into print colours and white; the tone-keeping
    methods resize it by blending, turn it to grey and give each pixel one ink so that the
    ink cover follows its darkness.

    ``colors``: one or two print colours, each ``"black"``, ``"red"``, ``"green"``,
    ``"blue"``, a string ``"0x00BBGGRR"`` or an int 0x00BBGGRR (red in the low byte); a
    comma list ``"red,black"`` works too. Only black, red, green and blue print as
    themselves; any other value prints as black (with a warning). White, the paper, and two
    colours that print alike (the same one twice, or two that both print as black) raise
    ``ValueError``, as ``logoimg logo --colors`` refuses them. One colour gives a 1-bit
    logo, two an 8-bit logo with the darker colour, the lighter one and white.

    ``halftone``: the exports' ``"grey"`` (grey levels), ``"dither"`` (ordered 4 x 4
    dither) or ``"diffusion"`` (error diffusion), or 0, 1, 2; or the tone-keeping
    ``"threshold"``, ``"bayer"``, ``"floyd-steinberg"``, ``"atkinson"``, ``"jarvis"`` or
    ``"dbs"`` (16 to 21). Default ``"dbs"``, the method that keeps the tones best;
    ``"dither"`` gives what the C export ``QORLogoImgProc`` gives with method 1.

    ``gamma`` and ``stretch``, read by the tone-keeping methods only (given with grey,
    dither or diffusion they raise ``ValueError``): ``gamma`` the ink cover
    1 - (grey / 255) ** (gamma / 100), a whole number from 25 to 400 or ``"darkness"``
    (100, the default: cover equal to darkness) or ``"linear"`` (220: linear light);
    ``stretch=True``, one levels stretch for all three channels (default off).

    ``brightness``: 1 to 5; 1 and 2 lighten the mid-tones, 3 leaves them, 4 and 5 darken.

    ``max_pixels``: a source whose picture has more pixels (a file by its header, an array
    by its shape, a Pillow image by its size) raises ``FormatError`` before it is decoded or
    its pixels gathered (``logoimg --max-pixels``; default ``DEFAULT_MAX_PIXELS``).

    ``paper`` (``"58mm"``, ``"80mm"``, ``"112mm"``) or ``label`` (``"WIDTHxHEIGHT"`` in mm or
    in, such as ``"4x6in"``), at ``dpi`` (180, 203 or 300 for paper, default 203): with
    neither ``width`` nor ``height``, the logo is as wide as the paper's printable dots, or
    the largest the label holds in the picture's proportions (``logoimg logo --paper``).
    Give the same words to ``Logo.printer`` to align the logo and to have a picture too wide
    refused. Unknown words raise ``ValueError`` naming the accepted ones.
    """
    width = _side("width", width, False)
    height = _side("height", height, False)
    paper = _text("paper", paper, True)
    label = _text("label", label, True)
    if dpi is not None and (isinstance(dpi, bool) or not isinstance(dpi, (int, str))):
        raise TypeError(f"dpi must be an int or a str, not {type(dpi).__name__}")
    preset = _native.preset_dots(paper, label, None if dpi is None else str(dpi))
    print_colors = _print_colors("colors", colors, 2)
    for value in print_colors:
        if not _native.prints_as_itself(value):
            warnings.warn(f"colour {value:#08x} is not black, red, green or blue; it prints "
                          "as black", stacklevel=3)
    method = _halftone(halftone)
    tone = _tone(method, gamma, stretch)
    level = _level("brightness", brightness)
    opened = _open_source(source, max_pixels)
    width, height = _native.logo_size(width, height, opened.width, opened.height, *preset)
    record = _record_fields(width=width, height=height, color_count=len(print_colors),
                            colors=print_colors, halftone=method, brightness=level)
    return Logo(opened.run(_LOGO, record, tone))


@raises_host_failures
def resize(source: SourceType, *, width: int, height: int,
           max_pixels: int = DEFAULT_MAX_PIXELS) -> Bitmap:
    """Resizes a picture to ``width`` x ``height``, as a 24-bit bitmap. Every output pixel
    is a copy of one source pixel, so hard edges and exact colours survive. ``max_pixels``
    as in ``logo()``."""
    record = _record_fields(width=_side("width", width, True),
                            height=_side("height", height, True))
    return Bitmap(_open_source(source, max_pixels).run(_RESIZE, record))


@raises_host_failures
def brightness(source: SourceType, *, level: int = _DEFAULT_BRIGHTNESS,
               max_pixels: int = DEFAULT_MAX_PIXELS) -> Bitmap:
    """Applies the brightness curve (``level`` 1 to 5, 3 leaves the mid-tones) and then
    auto-levels (each colour channel stretched to the full range), as a 24-bit bitmap of
    the picture's own size. ``max_pixels`` as in ``logo()``."""
    record = _record_fields(brightness=_level("level", level))
    return Bitmap(_open_source(source, max_pixels).run(_BRIGHTNESS, record))


@raises_host_failures
def extract(source: SourceType, *, width: int, height: int,
            keys: Union[ColorType, Sequence[ColorType]], format: int = 2,
            other_index: Optional[int] = None, max_pixels: int = DEFAULT_MAX_PIXELS) -> Logo:
    """Resizes a picture and keeps the pixels equal to a key colour exactly; every other
    pixel becomes white.

    ``format`` 2: a 1-bit bitmap (key colour, white), exactly one key. ``format`` 256: an
    8-bit bitmap (first key, second key, then white), one or two keys. ``other_index``
    (8-bit form): the palette index of the pixels that match no key, modulo 256; by default
    2 with two keys and 1 with one key. Keys are colours as in ``logo()``, and
    ``max_pixels`` too.
    """
    width = _side("width", width, True)
    height = _side("height", height, True)
    if isinstance(format, bool) or not isinstance(format, int):
        raise TypeError(f"format must be 2 or 256, not {type(format).__name__}")
    if format not in (2, 256):
        raise ValueError(f"format must be 2 or 256, not {format}")
    key_colors = _colors("keys", keys, 1 if format == 2 else 2)
    color_count = len(key_colors)
    if other_index is not None:
        color_count = _side("other_index", other_index, True)
    # Always two entries: a colour count of 2 or more reads the second, white unless given.
    record = _record_fields(width=width, height=height, color_count=color_count,
                            colors=key_colors + [0xFFFFFF] * (2 - len(key_colors)),
                            pixel_format=format)
    return Logo(_open_source(source, max_pixels).run(_EXTRACT, record))
