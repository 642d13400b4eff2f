"""Shared pieces of the Python tests: the C library called through ctypes on files, the
reference every run() result is compared with."""

import ctypes
import os
import pathlib
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))

ROOT = pathlib.Path(__file__).resolve().parents[2]
BMPSUITE = ROOT / "tests" / "data" / "bmpsuite"


class _Param(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("colorCount", ctypes.c_int32), ("colors", ctypes.POINTER(ctypes.c_uint32)),
                ("halftone", ctypes.c_int32), ("brightness", ctypes.c_int32),
                ("pixelFormat", ctypes.c_uint32)]


def _utf16(path):
    return ctypes.create_string_buffer(str(path).encode("utf-16-le") + b"\0\0")


class CLibrary:
    """libdedovezir.so, called with a source file and a destination file."""

    def __init__(self, path):
        self.library = ctypes.CDLL(str(path))
        for name in ("QORLogoImgProc", "QORLogoImgReSize", "QORLogoImgBrightness",
                     "QORLogoImgExtractPix"):
            function = getattr(self.library, name)
            function.restype = ctypes.c_int32
            function.argtypes = [ctypes.c_char_p, ctypes.POINTER(_Param), ctypes.c_char_p]

    def run(self, export_name, source_bytes, record, scratch):
        """(status, destination bytes or None), the source written to scratch/source.bmp."""
        source = None
        if source_bytes is not None:
            source = scratch / "source.bmp"
            source.write_bytes(source_bytes)
        destination = scratch / "destination.bmp"
        if destination.exists():
            destination.unlink()
        param = None
        if record is not None:
            colors = None
            if record.get("colors") is not None:
                values = list(record["colors"]) + [0, 0]
                colors = (ctypes.c_uint32 * len(values))(*values)
            param = _Param(record.get("width", 0), record.get("height", 0),
                           record.get("colorCount", 0), colors, record.get("halftone", 0),
                           record.get("brightness", 0), record.get("pixelFormat", 0))
        status = getattr(self.library, export_name)(
            None if source is None else _utf16(source),
            None if param is None else ctypes.byref(param), _utf16(destination))
        return status, destination.read_bytes() if status == 0 else None


@pytest.fixture(scope="session")
def clib():
    path = os.environ.get("DEDOVEZIR_LIBRARY")
    if not path:
        pytest.fail("set DEDOVEZIR_LIBRARY to the libdedovezir.so to compare with "
                    "(scripts/python-test does)")
    return CLibrary(path)


@pytest.fixture(scope="session")
def logoimg():
    """Runs `logoimg ARGS... SRC DST` on a source's bytes and gives (exit code, DST's bytes
    or None, standard error)."""
    path = os.environ.get("DEDOVEZIR_LOGOIMG")
    if not path:
        pytest.fail("set DEDOVEZIR_LOGOIMG to the logoimg tool to compare with "
                    "(scripts/python-test does)")

    def run(args, source_bytes, scratch):
        source = scratch / "tool-source.bmp"
        source.write_bytes(source_bytes)
        destination = scratch / "tool-destination.bmp"
        if destination.exists():
            destination.unlink()
        done = subprocess.run([path, *args, str(source), str(destination)],
                              capture_output=True, check=False)
        written = destination.read_bytes() if destination.exists() else None
        return done.returncode, written, done.stderr.decode("utf-8", "replace")
    return run
