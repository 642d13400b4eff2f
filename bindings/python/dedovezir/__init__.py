"""Logo pictures for one- and two-colour receipt and label printers.

The library reads a picture, brings it to the printer's size, corrects brightness and
levels, halftones it and thresholds it block by block into a 1-bit logo (one print colour
and white) or an 8-bit logo (two print colours and white).

Pictures in, logos out, with the names and defaults of the ``logoimg`` tool:

    logo(source, *, width=None, height=None, colors=("black",), halftone="dither",
         brightness=3) -> Logo
    resize(source, *, width, height) -> Bitmap
    brightness(source, *, level=3) -> Bitmap
    extract(source, *, width, height, keys, format=2, other_index=None) -> Logo

A source is a path (a ``.bmp`` or ``.png`` file), the bytes of a BMP or PNG file, a Pillow
image, or a NumPy array (H x W x 3 RGB, or H x W x 4 RGBA laid over white). A ``Bitmap`` has
``.bmp`` (the bitmap file's bytes), ``.width``, ``.height`` and ``.to_pil()``; a ``Logo``
adds ``.dots()`` (a NumPy array of colour planes) and ``.printer(format, key=None)`` (the
bytes to send to a printer, in one of ``PRINTER_FORMATS``); ``nv_print_command(key)``
prints a logo stored in the printer's memory.

The four C exports, exactly as the C library runs them:

    run(export_name, source_bytes, record) -> (status, bytes or None)

Failures raise an exception per status, each a subclass of ``dedovezir.Error`` with
``.status``: ``SourceError`` (17), ``ParamError`` (18), ``DestinationError`` (19),
``OutOfMemoryError`` (32), ``CreateError`` (51), ``FormatError`` (52). A wrong type or option
raises ``TypeError`` or ``ValueError`` naming it. Pillow and NumPy are optional: paths and
bytes need neither.

Conversions release the interpreter lock while they run, so threads convert in parallel.
"""

from __future__ import annotations

import dataclasses
import io
import os
import re
import sys
import warnings
from typing import TYPE_CHECKING, Any, Dict, Mapping, Optional, Sequence, Tuple, Union

from . import _native

if TYPE_CHECKING:  # only for the annotations: neither is needed at run time
    import numpy
    import PIL.Image

__version__ = "1.0.0"

__all__ = [
    "logo", "resize", "brightness", "extract", "run", "Bitmap", "Logo", "LogoImgParam",
    "Error", "SourceError", "ParamError", "DestinationError", "OutOfMemoryError",
    "CreateError", "FormatError", "EXPORTS", "STATUS_NAMES", "PRINTER_FORMATS",
    "nv_print_command", "DEFAULT_MAX_PIXELS",
]

# ---------------------------------------------------------------------------------------
# Statuses and their exceptions

SUCCESS = 0
ERR_SOURCE = 17
ERR_PARAM = 18
ERR_DEST = 19
ERR_MEMORY = 32
ERR_CREATE = 51
ERR_FORMAT = 52

#: The C name of every status the library returns.
STATUS_NAMES: Dict[int, str] = {
    SUCCESS: "LOGOIMG_SUCCESS",
    ERR_SOURCE: "LOGOIMG_ERR_SOURCE",
    ERR_PARAM: "LOGOIMG_ERR_PARAM",
    ERR_DEST: "LOGOIMG_ERR_DEST",
    ERR_MEMORY: "LOGOIMG_ERR_MEMORY",
    ERR_CREATE: "LOGOIMG_ERR_CREATE",
    ERR_FORMAT: "LOGOIMG_ERR_FORMAT",
}


class Error(Exception):
    """A conversion the library refused; ``.status`` is the C status code."""

    status: int = -1

    def __init__(self, message: str, status: Optional[int] = None) -> None:
        super().__init__(message)
        if status is not None:
            self.status = status

    @property
    def status_name(self) -> str:
        """The status's C name, such as ``LOGOIMG_ERR_FORMAT``."""
        return STATUS_NAMES.get(self.status, "unknown status")


class SourceError(Error):
    """17: the source is missing, not a ``.bmp``/``.png`` file, or cannot be read."""

    status = ERR_SOURCE


class ParamError(Error):
    """18: the library refused a field of the parameter record."""

    status = ERR_PARAM


class DestinationError(Error):
    """19: no destination was given."""

    status = ERR_DEST


class OutOfMemoryError(Error, MemoryError):
    """32: not enough memory, or a picture whose bitmap would exceed 4 GiB."""

    status = ERR_MEMORY


class CreateError(Error):
    """51: the output could not be written."""

    status = ERR_CREATE


class FormatError(Error):
    """52: the source is not a supported or intact bitmap."""

    status = ERR_FORMAT


_ERRORS = {cls.status: cls for cls in
           (SourceError, ParamError, DestinationError, OutOfMemoryError, CreateError,
            FormatError)}

_MESSAGES = {
    ERR_SOURCE: "cannot read the source",
    ERR_PARAM: "the library refused the parameters",
    ERR_DEST: "no destination given",
    ERR_MEMORY: "not enough memory for the image (or its size exceeds 4 GiB)",
    ERR_CREATE: "cannot create the output",
    ERR_FORMAT: "the source is not a supported or intact bitmap",
}


def _error(status: int, detail: str = "", message: str = "") -> Error:
    """The exception for `status`: its usual message (or `message`) with the detail."""
    cls = _ERRORS.get(status, Error)
    message = message or _MESSAGES.get(status, "the library failed")
    if detail:
        message = f"{message}: {detail}"
    return cls(f"{message} ({STATUS_NAMES.get(status, 'unknown status')}, {status})", status)


# ---------------------------------------------------------------------------------------
# The exports and their record

#: The four exports by name, in the order the native module numbers them.
EXPORTS: Tuple[str, ...] = (
    "QORLogoImgProc", "QORLogoImgReSize", "QORLogoImgBrightness", "QORLogoImgExtractPix",
)
_LOGO, _RESIZE, _BRIGHTNESS, _EXTRACT = range(4)

_INT32 = (-(1 << 31), (1 << 31) - 1)
_UINT32 = (0, (1 << 32) - 1)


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
    return value


def _record_of(record: Union[LogoImgParam, Mapping[str, Any], None]) -> Optional[LogoImgParam]:
    if record is None or isinstance(record, LogoImgParam):
        return record
    if isinstance(record, Mapping):
        unknown = [key for key in record if key not in _FIELDS]
        if unknown:
            raise ValueError(f"record: unknown field {unknown[0]!r} (fields: {', '.join(_FIELDS)})")
        return LogoImgParam(**record)
    raise TypeError(f"record must be a LogoImgParam, a dict or None, not {type(record).__name__}")


def _colors_read(command: int, record: LogoImgParam) -> int:
    """How many entries of ``colors`` the export may read for this record."""
    if record.colorCount <= 0:
        return 0
    if command == _LOGO:
        return 1 if record.colorCount == 1 else 2
    if command == _EXTRACT:
        if record.pixelFormat == 2:
            return 1
        if record.pixelFormat == 256:
            return 2 if record.colorCount >= 2 else 1
    return 0


def _library_path(path: str) -> bytes:
    # UTF-16 code units, lone surrogates kept: the library refuses those paths itself.
    return path.encode("utf-16-le", "surrogatepass")


def _run(command: int, source: Union[str, bytes, None],
         record: Optional[LogoImgParam]) -> Tuple[int, Optional[bytes]]:
    """Runs one export on a source path (read by the library) or a source file's bytes, with
    the output kept in memory: the status and, on success, the output file's bytes."""
    fields = record if record is not None else LogoImgParam()
    width = _checked_int("width", fields.width, _INT32)
    height = _checked_int("height", fields.height, _INT32)
    color_count = _checked_int("colorCount", fields.colorCount, _INT32)
    halftone = _checked_int("halftone", fields.halftone, _INT32)
    level = _checked_int("brightness", fields.brightness, _INT32)
    pixel_format = _checked_int("pixelFormat", fields.pixelFormat, _UINT32)
    colors = None
    if fields.colors is not None:
        if isinstance(fields.colors, (str, bytes)) or not isinstance(fields.colors, Sequence):
            raise TypeError("colors must be a sequence of ints or None, "
                            f"not {type(fields.colors).__name__}")
        colors = [_checked_int("colors[%d]" % i, c, _UINT32) for i, c in enumerate(fields.colors)]
        needed = _colors_read(command, fields) if record is not None else 0
        if len(colors) < needed:
            raise ValueError(f"colors has {len(colors)} entries, but {EXPORTS[command]} reads "
                             f"{needed} with colorCount {color_count}")
        # Room for every entry any export reads, so the array is never read past its end.
        colors += [0] * (2 - len(colors))
    path = _library_path(source) if isinstance(source, str) else None
    file = source if isinstance(source, bytes) else None
    return _native.run_export(command, path, file, record is not None, width, height,
                              color_count, colors, halftone, level, pixel_format)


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
    source = None if source_bytes is None else bytes(source_bytes)
    return _run(EXPORTS.index(export_name), source, _record_of(record))


# ---------------------------------------------------------------------------------------
# Results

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

    def save(self, path: Union[str, "os.PathLike[str]"]) -> None:
        """Writes the bitmap file to ``path``."""
        with open(path, "wb") as file:
            file.write(self.bmp)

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

    def printer(self, format: str, key: Optional[str] = None) -> bytes:
        """The command stream that prints this logo, in one of ``PRINTER_FORMATS``:

        - ``"escpos-raster"``: ESC/POS ``GS v 0`` raster bands;
        - ``"escpos-column"``: ESC/POS ``ESC *`` 24-dot column strips;
        - ``"escpos-graphics"``: ESC/POS graphics commands, one or two colours (on
          two-colour paper the first colour prints black, the second red);
        - ``"escpos-nv"``: stores the logo in the printer's non-volatile memory under
          ``key`` (two characters from ``' '`` to ``'~'``, default ``"L1"``); print it with
          ``nv_print_command(key)``;
        - ``"star-line"``: Star line mode; ``"zpl"``: one ZPL label.

        The stream holds the picture alone (no initialise, cut or feed commands). A logo
        wider or taller than the format takes, or with two colours for a one-colour
        format, raises ``ValueError`` naming the limit.
        """
        if not isinstance(format, str):
            raise TypeError(f"format must be a str, not {type(format).__name__}")
        if key is not None:
            if not isinstance(key, str):
                raise TypeError(f"key must be a str, not {type(key).__name__}")
            if format != "escpos-nv":
                raise ValueError(f"key: only escpos-nv stores a logo under a key, not {format}")
        if format not in PRINTER_FORMATS:
            raise ValueError(f"format: unknown printer format {format!r} "
                             f"(one of {', '.join(PRINTER_FORMATS)})")
        return _printer_bytes(_native.encode_printer(self.bmp, format, key))


#: The printer formats of ``Logo.printer()``.
PRINTER_FORMATS: Tuple[str, ...] = tuple(_native.printer_formats())


def _printer_bytes(result: Tuple[int, str, Optional[bytes]]) -> bytes:
    status, message, stream = result
    if status == ERR_MEMORY:
        raise _error(status, message)
    if status != SUCCESS:
        raise ValueError(message)
    assert stream is not None
    return stream


def nv_print_command(key: str = "L1") -> bytes:
    """The ESC/POS command that prints the logo stored with ``Logo.printer("escpos-nv",
    key)``; send it on every receipt instead of the logo itself."""
    if not isinstance(key, str):
        raise TypeError(f"key must be a str, not {type(key).__name__}")
    return _printer_bytes(_native.nv_print_command(key))


# ---------------------------------------------------------------------------------------
# Sources

_PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

# A source ready for an export: a path for the library to read, or bitmap file bytes.
_Prepared = Union[str, bytes]
SourceType = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, "PIL.Image.Image",
                   "numpy.ndarray"]


def _check_picture_size(width: int, height: int) -> None:
    if width <= 0 or height <= 0:
        raise ValueError(f"source: the picture is empty ({width} x {height})")
    if _native.rgb24_file_size(width, height) == 0:
        raise _error(ERR_MEMORY, f"a {width} x {height} picture exceeds the sizes of a bitmap")


def _rgb_file(width: int, height: int, pixels: Any, channels: int) -> bytes:
    # The size was checked before the pixels were gathered.
    return _native.encode_rgb(width, height, pixels, width * channels, channels)


def _from_array(array: "numpy.ndarray") -> bytes:
    np = sys.modules["numpy"]
    if array.ndim != 3 or array.shape[2] not in (3, 4):
        raise ValueError("source: an array must be H x W x 3 (RGB) or H x W x 4 (RGBA), "
                         f"not of shape {array.shape}")
    if array.dtype != np.uint8:
        raise TypeError(f"source: an array must have dtype uint8, not {array.dtype}")
    height, width, channels = array.shape
    # The size is checked before the array is made contiguous: a broadcast view may claim
    # far more than memory holds.
    _check_picture_size(width, height)
    return _rgb_file(width, height, np.ascontiguousarray(array), channels)


def _from_pil(image: "PIL.Image.Image") -> bytes:
    width, height = image.size
    _check_picture_size(width, height)
    if "A" in image.getbands() or "a" in image.getbands() or "transparency" in image.info:
        return _rgb_file(width, height, image.convert("RGBA").tobytes(), 4)
    rgb = image if image.mode == "RGB" else image.convert("RGB")
    return _rgb_file(width, height, rgb.tobytes(), 3)


#: The largest source file picture, in pixels, that the commands take unless ``max_pixels``
#: says otherwise; as in ``logoimg``: far beyond any printer logo, and a guard against files of
#: a few bytes that claim a canvas of gigabytes.
DEFAULT_MAX_PIXELS = 100_000_000


def _check_limit(what: str, width: int, height: int, max_pixels: int) -> None:
    if width * height > max_pixels:
        raise _error(ERR_FORMAT, message=f"{what} is {width} x {height} pixels, more than the "
                     f"limit of {max_pixels}; max_pixels= raises it")


def _decode_png(data: bytes, what: str, max_pixels: int) -> Tuple[bytes, Tuple[int, int]]:
    decode = getattr(_native, "decode_png", None)
    if decode is not None:
        # The header first, so that the limit is held before any pixel memory is taken.
        for header_only in (True, False):
            status, detail, file, width, height = decode(data, header_only)
            if status != SUCCESS:
                raise _error(status, f"{what}: {detail}")
            if header_only:
                _check_limit(what, width, height, max_pixels)
        return file, (width, height)
    try:
        from PIL import Image
    except ImportError:
        raise _error(ERR_SOURCE, f"{what}: this build reads no PNG files without Pillow") from None
    try:
        image = Image.open(io.BytesIO(data))
        _check_limit(what, *image.size, max_pixels)
        image.load()
    except (OSError, SyntaxError, ValueError) as error:
        raise _error(ERR_SOURCE, f"{what} is not an intact PNG file ({error})") from None
    return _from_pil(image), image.size


def _is_instance_of(value: Any, module: str, name: str) -> bool:
    # Pillow and NumPy are looked up only if the caller has imported them already.
    loaded = sys.modules.get(module)
    return loaded is not None and isinstance(value, getattr(loaded, name))


def _probed(what: str, path: Optional[str], file: Optional[bytes],
            max_pixels: int) -> Tuple[int, int]:
    """The size of a bitmap source, read as the library's load reads it (so a source it
    refuses raises the status the command would give), held against the limit."""
    status, width, height = _native.probe_source(
        None if path is None else _library_path(path), file)
    if status != SUCCESS:
        raise _error(status, what if path is not None else "")
    _check_limit(what, width, height, max_pixels)
    return width, height


def _prepare(source: SourceType, max_pixels: Any) -> Tuple[_Prepared, Tuple[int, int]]:
    """The source ready for an export, and its width and height."""
    if isinstance(max_pixels, bool) or not isinstance(max_pixels, int):
        raise TypeError(f"max_pixels must be an int, not {type(max_pixels).__name__}")
    if max_pixels < 1:
        raise ValueError(f"max_pixels must be a whole number of 1 or more, not {max_pixels}")
    if isinstance(source, (str, os.PathLike)):
        path = os.fspath(source)
        if not isinstance(path, str):
            raise TypeError("source: a path must be a str or os.PathLike[str], not bytes")
        if "\0" in path:
            raise ValueError("source: a path cannot hold a NUL character")
        if path.lower().endswith(".png"):
            try:
                with open(path, "rb") as file:
                    data = file.read()
            except OSError as error:
                raise _error(ERR_SOURCE, f"'{path}': {error.strerror}") from None
            return _decode_png(data, f"'{path}'", max_pixels)
        return path, _probed(f"'{path}'", path, None, max_pixels)
    if isinstance(source, (bytes, bytearray, memoryview)):
        data = bytes(source)
        if data.startswith(_PNG_SIGNATURE):
            return _decode_png(data, "the PNG bytes", max_pixels)
        return data, _probed("the bitmap bytes", None, data, max_pixels)
    if _is_instance_of(source, "PIL.Image", "Image"):
        return _from_pil(source), source.size
    if _is_instance_of(source, "numpy", "ndarray"):
        return _from_array(source), (source.shape[1], source.shape[0])
    raise TypeError("source must be a path, the bytes of a BMP or PNG file, a Pillow image "
                    f"or a NumPy array, not {type(source).__name__}")


def _convert(command: int, source: _Prepared, record: LogoImgParam) -> bytes:
    status, output = _run(command, source, record)
    if status != SUCCESS:
        where = f"'{source}'" if isinstance(source, str) else ""
        raise _error(status, where)
    assert output is not None
    return output


# ---------------------------------------------------------------------------------------
# Options, as the logoimg tool names them

_COLOR_NAMES = {"black": 0x000000, "white": 0xFFFFFF, "red": 0x0000FF, "green": 0x00FF00,
                "blue": 0xFF0000}
# The colour values that print as themselves; every other one prints as black.
_PRINTING_COLORS = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000}
_HALFTONES = {"grey": 0, "dither": 1, "diffusion": 2}

ColorType = Union[str, int]


def _size(name: str, value: Any, required: bool) -> Optional[int]:
    if value is None and not required:
        return None
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if not 1 <= value <= _INT32[1]:
        raise ValueError(f"{name} must be a whole number of 1 or more, not {value}")
    return value


def _in_proportion(name: str, given: int, own_given: int, own_other: int) -> int:
    """The side not given, in the source's proportions, as ``logoimg logo`` computes it:
    rounded half up, at least 1."""
    other = max(1, (2 * given * own_other + own_given) // (2 * own_given))
    if other > _INT32[1]:
        raise ValueError(f"{name}={given} in this picture's proportions makes the "
                         f"{'height' if name == 'width' else 'width'} more than {_INT32[1]}; "
                         "give both width and height")
    return other


def _color(name: str, value: ColorType) -> int:
    if isinstance(value, bool):
        raise TypeError(f"{name}: a colour must be a name or an int, not bool")
    if isinstance(value, int):
        if not _UINT32[0] <= value <= _UINT32[1]:
            raise ValueError(f"{name}: colour {value:#x} does not fit 32 bits")
        return value
    if isinstance(value, str):
        if value in _COLOR_NAMES:
            return _COLOR_NAMES[value]
        if re.fullmatch(r"0[xX][0-9a-fA-F]{1,8}", value):
            return int(value[2:], 16)
        raise ValueError(f"{name}: unknown colour {value!r} (black, white, red, green, blue "
                         "or 0x00BBGGRR)")
    raise TypeError(f"{name}: a colour must be a name or an int, not {type(value).__name__}")


def _colors(name: str, value: Union[ColorType, Sequence[ColorType]], most: int) -> list:
    if isinstance(value, str):
        items: Sequence[ColorType] = value.split(",")
    elif isinstance(value, int):
        items = [value]
    elif isinstance(value, Sequence):
        items = value
    else:
        raise TypeError(f"{name} must be a colour or a sequence of colours, "
                        f"not {type(value).__name__}")
    if not 1 <= len(items) <= most:
        raise ValueError(f"{name} takes {'one colour' if most == 1 else 'one or two colours'}, "
                         f"not {len(items)}")
    return [_color(name, item) for item in items]


def _halftone(value: Union[str, int]) -> int:
    if isinstance(value, bool) or not isinstance(value, (str, int)):
        raise TypeError(f"halftone must be a name or 0, 1, 2, not {type(value).__name__}")
    if isinstance(value, str) and value in _HALFTONES:
        return _HALFTONES[value]
    if isinstance(value, int) and value in (0, 1, 2):
        return value
    if isinstance(value, str) and value in ("0", "1", "2"):
        return int(value)
    raise ValueError(f"halftone must be grey, dither or diffusion (or 0, 1, 2), not {value!r}")


def _level(name: str, value: Any) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if not 1 <= value <= 5:
        raise ValueError(f"{name} must be a whole number from 1 to 5, not {value}")
    return value


# ---------------------------------------------------------------------------------------
# The commands

def logo(source: SourceType, *, width: Optional[int] = None, height: Optional[int] = None,
         colors: Union[ColorType, Sequence[ColorType]] = ("black",),
         halftone: Union[str, int] = "dither", brightness: int = 3,
         max_pixels: int = DEFAULT_MAX_PIXELS) -> Logo:
    """Converts a picture into a logo for printing in one or two colours.

    The picture is resized (when ``width`` or ``height`` differ from its own size; with
    one of them the other follows the picture's proportions, rounded to the nearest pixel,
    and with neither it keeps its own size), passed through the brightness curve and auto-levels,
    reduced to 16 levels by the halftone method and thresholded block by block into print
    colours and white.

    ``colors``: one or two print colours, each ``"black"``, ``"red"``, ``"green"``,
    ``"blue"``, ``"white"``, a string ``"0x00BBGGRR"`` or an int 0x00BBGGRR (red in the low
    byte); a comma list ``"red,black"`` works too. Only black, red, green and blue print as
    themselves; any other value prints as black (with a warning). One colour gives a 1-bit
    logo, two an 8-bit logo with the darker colour, the lighter one and white.

    ``halftone``: ``"grey"`` (grey levels), ``"dither"`` (ordered 4 x 4 dither, the
    default) or ``"diffusion"`` (error diffusion), or 0, 1, 2.

    ``brightness``: 1 to 5; 1 and 2 lighten the mid-tones, 3 leaves them, 4 and 5 darken.

    ``max_pixels``: a source file whose picture has more pixels raises ``FormatError``
    before it is decoded (``logoimg --max-pixels``; default ``DEFAULT_MAX_PIXELS``).
    """
    width = _size("width", width, False)
    height = _size("height", height, False)
    print_colors = _colors("colors", colors, 2)
    for value in print_colors:
        if value not in _PRINTING_COLORS:
            warnings.warn(f"colour {value:#08x} is not black, red, green or blue; it prints "
                          "as black", stacklevel=2)
    method = _halftone(halftone)
    level = _level("brightness", brightness)
    prepared, (own_width, own_height) = _prepare(source, max_pixels)
    if width is not None and height is None:
        height = _in_proportion("width", width, own_width, own_height)
    elif height is not None and width is None:
        width = _in_proportion("height", height, own_height, own_width)
    width = own_width if width is None else width
    height = own_height if height is None else height
    record = LogoImgParam(width=width, height=height, colorCount=len(print_colors),
                          colors=print_colors, halftone=method, brightness=level)
    return Logo(_convert(_LOGO, prepared, record))


def resize(source: SourceType, *, width: int, height: int,
           max_pixels: int = DEFAULT_MAX_PIXELS) -> Bitmap:
    """Resizes a picture to ``width`` x ``height``, as a 24-bit bitmap. Every output pixel
    is a copy of one source pixel, so hard edges and exact colours survive. ``max_pixels``
    as in ``logo()``."""
    record = LogoImgParam(width=_size("width", width, True), height=_size("height", height, True))
    return Bitmap(_convert(_RESIZE, _prepare(source, max_pixels)[0], record))


def brightness(source: SourceType, *, level: int = 3,
               max_pixels: int = DEFAULT_MAX_PIXELS) -> Bitmap:
    """Applies the brightness curve (``level`` 1 to 5, 3 leaves the mid-tones) and then
    auto-levels (each colour channel stretched to the full range), as a 24-bit bitmap of
    the picture's own size. ``max_pixels`` as in ``logo()``."""
    record = LogoImgParam(brightness=_level("level", level))
    return Bitmap(_convert(_BRIGHTNESS, _prepare(source, max_pixels)[0], record))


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
    record = LogoImgParam(width=_size("width", width, True), height=_size("height", height, True))
    if isinstance(format, bool) or not isinstance(format, int):
        raise TypeError(f"format must be 2 or 256, not {type(format).__name__}")
    if format not in (2, 256):
        raise ValueError(f"format must be 2 or 256, not {format}")
    key_colors = _colors("keys", keys, 1 if format == 2 else 2)
    record.colorCount = len(key_colors)
    if other_index is not None:
        record.colorCount = _size("other_index", other_index, True)
    # Always two entries: a colour count of 2 or more reads the second, white unless given.
    record.colors = key_colors + [0xFFFFFF] * (2 - len(key_colors))
    record.pixelFormat = format
    return Logo(_convert(_EXTRACT, _prepare(source, max_pixels)[0], record))
