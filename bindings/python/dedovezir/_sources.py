"""Sources: whatever the caller hands over, opened by the host as a source for one command.
Paths and file bytes are recognised by their content, never by a file name; Pillow images and
NumPy arrays give their pixels. Every source is weighed against the pixel guard before
anything is decoded or gathered."""

from __future__ import annotations

import os
import sys
from typing import TYPE_CHECKING, Any, Union

from . import _native
from ._options import UINT32, max_pixels as _max_pixels
from ._vocabulary import SOURCE_FORMATS

if TYPE_CHECKING:  # only for the annotations: neither is needed at run time
    import numpy
    import PIL.Image

SourceType = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, "PIL.Image.Image",
                   "numpy.ndarray"]


def library_path(path: Union[str, "os.PathLike[str]"], what: str) -> bytes:
    """A path as the library takes it: UTF-16 code units, lone surrogates kept (the library
    refuses those paths itself)."""
    path = os.fspath(path)
    if not isinstance(path, str):
        raise TypeError(f"{what}: a path must be a str or os.PathLike[str], not bytes")
    if "\0" in path:
        raise ValueError(f"{what}: a path cannot hold a NUL character")
    return path.encode("utf-16-le", "surrogatepass")


def display_name(path: Union[str, "os.PathLike[str]"]) -> bytes:
    """How messages name a path (UTF-8; lone surrogates shown as escapes)."""
    return os.fspath(path).encode("utf-8", "backslashreplace")


def _is_instance_of(value: Any, module: str, name: str) -> bool:
    # Pillow and NumPy are looked up only if the caller has imported them already.
    loaded = sys.modules.get(module)
    return loaded is not None and isinstance(value, getattr(loaded, name))


def _pixels(width: int, height: int, gather: Any, channels: int,
            limit: int) -> _native.Source:
    """A picture's pixels as a source. The size is weighed against the pixel guard and checked
    to make a bitmap before `gather()` collects the pixels: a broadcast view may claim far
    more than memory holds."""
    if not (0 <= width <= UINT32[1] and 0 <= height <= UINT32[1]):
        raise ValueError(f"source: a {width} x {height} picture has sides beyond 32 bits")
    _native.check_pixels(width, height, limit)
    return _native.Source.from_pixels(width, height, gather(), channels, limit)


def _from_array(array: "numpy.ndarray", limit: int) -> _native.Source:
    np = sys.modules["numpy"]
    if array.ndim != 3 or array.shape[2] not in (3, 4):
        raise ValueError("source: an array must be H x W x 3 (RGB) or H x W x 4 (RGBA), "
                         f"not of shape {array.shape}")
    if array.dtype != np.uint8:
        raise TypeError(f"source: an array must have dtype uint8, not {array.dtype}")
    height, width, channels = array.shape
    # A C-contiguous array is read where it is; any other is gathered first.
    return _pixels(width, height, lambda: np.ascontiguousarray(array), channels, limit)


def _from_pil(image: "PIL.Image.Image", limit: int) -> _native.Source:
    width, height = image.size
    if "A" in image.getbands() or "a" in image.getbands() or "transparency" in image.info:
        return _pixels(width, height, lambda: image.convert("RGBA").tobytes(), 4, limit)
    return _pixels(width, height, lambda: (image if image.mode == "RGB" else
                                           image.convert("RGB")).tobytes(), 3, limit)


def file_bytes(data: Union[bytes, bytearray, memoryview]) -> Union[bytes, bytearray,
                                                                     memoryview]:
    """The bytes as one contiguous buffer: copied only when they are not one already."""
    if isinstance(data, memoryview) and not data.contiguous:
        return data.tobytes()
    return data


def open_source(source: SourceType, max_pixels: Any) -> _native.Source:
    """The source opened by the host, ready for one command; its picture's size is known."""
    limit = _max_pixels(max_pixels)
    if isinstance(source, (str, os.PathLike)):
        path = library_path(source, "source")
        return _native.Source.read(path, display_name(source), limit)
    if isinstance(source, (bytes, bytearray, memoryview)):
        return _native.Source.open(file_bytes(source), b"", limit)
    if _is_instance_of(source, "PIL.Image", "Image"):
        return _from_pil(source, limit)
    if _is_instance_of(source, "numpy", "ndarray"):
        return _from_array(source, limit)
    raise TypeError(f"source must be a path, the bytes of a {' or '.join(SOURCE_FORMATS)} file, "
                    f"a Pillow image or a NumPy array, not {type(source).__name__}")
