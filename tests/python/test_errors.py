"""Refusals: one exception per status with .status, TypeError and ValueError naming the
argument, the memory status for huge pictures, and nothing left behind."""

import tempfile

import numpy as np
import pytest
from PIL import Image

import dedovezir
from bitmaps import layout

GOOD = layout("rgb24", 12, 10)


def rle_claiming(width, height):
    source = bytearray(layout("rle8", 4, 4))
    source[18:26] = width.to_bytes(4, "little") + height.to_bytes(4, "little")
    return bytes(source)


@pytest.fixture(autouse=True)
def scratch(tmp_path, monkeypatch):
    """The temporary directory is one of the test's own, and nothing may be left in it."""
    directory = tmp_path / "scratch"
    directory.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(directory))
    yield directory
    assert list(directory.iterdir()) == []


@pytest.mark.parametrize("call,error,status", [
    (lambda d: dedovezir.logo(d / "missing.bmp"), dedovezir.SourceError, 17),
    (lambda d: dedovezir.logo(d / "missing.png"), dedovezir.SourceError, 17),
    (lambda d: dedovezir.logo(d), dedovezir.SourceError, 17),
    (lambda d: dedovezir.logo(d / "broken.png"), dedovezir.FormatError, 52),
    (lambda d: dedovezir.logo(b"BM" + bytes(60)), dedovezir.FormatError, 52),
    (lambda d: dedovezir.resize(layout("rgb24", 9, 9)[:80], width=3, height=3),
     dedovezir.FormatError, 52),
    (lambda d: dedovezir.brightness(rle_claiming(60000, 60000), max_pixels=10**10),
     dedovezir.OutOfMemoryError, 32),
    (lambda d: dedovezir.brightness(rle_claiming(20000, 5001)), dedovezir.FormatError, 52),
    (lambda d: dedovezir.logo(d / "wide.png", width=5, height=5, max_pixels=99),
     dedovezir.FormatError, 52),
    (lambda d: dedovezir.logo(GOOD, width=70000, height=70000), dedovezir.OutOfMemoryError, 32),
    (lambda d: dedovezir.logo(GOOD).save(d / "no-folder" / "out.bmp"), dedovezir.CreateError, 51),
    (lambda d: dedovezir.logo(GOOD).save(""), dedovezir.DestinationError, 19),
], ids=["missing-bmp", "missing-png", "a-folder", "broken-png", "damaged-header",
        "truncated-rows", "huge-rle", "rle-over-the-pixel-limit", "png-over-the-pixel-limit",
        "huge-target", "save-without-folder", "save-without-path"])
def test_statuses(tmp_path, call, error, status):
    (tmp_path / "broken.png").write_bytes(b"\x89PNG\r\n\x1a\n" + bytes(30))
    Image.new("RGB", (100, 1)).save(tmp_path / "wide.png")
    with pytest.raises(error) as raised:
        call(tmp_path)
    assert raised.value.status == status
    assert isinstance(raised.value, dedovezir.Error)
    assert str(status) in str(raised.value) and raised.value.status_name in str(raised.value)


@pytest.mark.parametrize("call,line", [
    (lambda d: dedovezir.logo(d / "missing.bmp"),
     "cannot read the source '{d}/missing.bmp' (it must be a readable BMP or PNG file) "
     "(LOGOIMG_ERR_SOURCE, 17)"),
    (lambda d: dedovezir.resize(rle_claiming(200, 101), width=2, height=2, max_pixels=20000),
     "the source is 200 x 101 pixels, more than the limit of 20000; max_pixels= raises it "
     "(LOGOIMG_ERR_FORMAT, 52)"),
    (lambda d: dedovezir.logo(GOOD).save(d / "no-folder" / "out.bmp"),
     "cannot create the destination '{d}/no-folder/out.bmp' (LOGOIMG_ERR_CREATE, 51)"),
], ids=["unreadable", "over-the-limit", "no-folder"])
def test_message_is_the_host_line(tmp_path, call, line):
    # The host's message and the status it names, nothing added.
    with pytest.raises(dedovezir.Error) as raised:
        call(tmp_path)
    assert str(raised.value) == line.format(d=tmp_path)


def test_status_names_are_those_of_the_c_header():
    assert dedovezir.STATUS_NAMES == {
        0: "LOGOIMG_SUCCESS", 17: "LOGOIMG_ERR_SOURCE", 18: "LOGOIMG_ERR_PARAM",
        19: "LOGOIMG_ERR_DEST", 32: "LOGOIMG_ERR_MEMORY", 51: "LOGOIMG_ERR_CREATE",
        52: "LOGOIMG_ERR_FORMAT"}
    assert {cls.status: cls("").status_name for cls in (
        dedovezir.SourceError, dedovezir.ParamError, dedovezir.DestinationError,
        dedovezir.OutOfMemoryError, dedovezir.CreateError, dedovezir.FormatError)} == {
            code: name for code, name in dedovezir.STATUS_NAMES.items() if code}


def test_memory_status_is_also_a_memory_error():
    with pytest.raises(MemoryError):
        dedovezir.brightness(rle_claiming(60000, 60000), max_pixels=10**10)


def test_pixel_limit_names_the_option_and_passes_at_the_limit():
    with pytest.raises(dedovezir.FormatError, match="limit of 20000; max_pixels"):
        dedovezir.resize(rle_claiming(200, 101), width=2, height=2, max_pixels=20000)
    assert dedovezir.resize(layout("rle8", 200, 100), width=2, height=2, max_pixels=20000)


@pytest.mark.parametrize("call,error,name", [
    (lambda: dedovezir.logo(42), TypeError, "source"),
    (lambda: dedovezir.logo(GOOD, width="5"), TypeError, "width"),
    (lambda: dedovezir.logo(GOOD, width=0), ValueError, "width"),
    (lambda: dedovezir.logo(GOOD, height=-3), ValueError, "height"),
    (lambda: dedovezir.logo(GOOD, colors=("purple",)), ValueError, "colors"),
    (lambda: dedovezir.logo(GOOD, colors=("red", "black", "blue")), ValueError, "colors"),
    (lambda: dedovezir.logo(GOOD, colors=()), ValueError, "colors"),
    (lambda: dedovezir.logo(GOOD, colors=1.5), TypeError, "colors"),
    (lambda: dedovezir.logo(GOOD, halftone="stipple"), ValueError, "halftone"),
    (lambda: dedovezir.logo(GOOD, halftone=3), ValueError, "halftone"),
    (lambda: dedovezir.logo(GOOD, brightness=6), ValueError, "brightness"),
    (lambda: dedovezir.logo(GOOD, brightness="3"), TypeError, "brightness"),
    (lambda: dedovezir.brightness(GOOD, level=0), ValueError, "level"),
    (lambda: dedovezir.resize(GOOD, width=3, height=None), TypeError, "height"),
    (lambda: dedovezir.extract(GOOD, width=3, height=3, keys="red,black"), ValueError, "keys"),
    (lambda: dedovezir.extract(GOOD, width=3, height=3, keys="red", format=8), ValueError,
     "format"),
    (lambda: dedovezir.extract(GOOD, width=3, height=3, keys="red", other_index=0), ValueError,
     "other_index"),
    (lambda: dedovezir.logo(np.zeros((4, 4), np.uint8)), ValueError, "H x W x 3"),
    (lambda: dedovezir.logo(np.zeros((4, 4, 3), np.float32)), TypeError, "uint8"),
    (lambda: dedovezir.logo(np.zeros((0, 4, 3), np.uint8)), ValueError, "empty"),
    (lambda: dedovezir.logo(np.broadcast_to(np.zeros((1, 1, 3), np.uint8), (70000, 70000, 3)),
                            max_pixels=10**10),
     ValueError, "70000 x 70000 picture is empty or too large for a bitmap"),
    (lambda: dedovezir.logo(Image.new("RGB", (0, 0))), ValueError, "empty"),
    (lambda: dedovezir.logo(GOOD, max_pixels=0), ValueError, "max_pixels"),
    (lambda: dedovezir.logo("logo.bmp\0.txt"), ValueError, "NUL"),
    (lambda: dedovezir.logo(GOOD, max_pixels=1.5), TypeError, "max_pixels"),
], ids=lambda value: value if isinstance(value, str) else None)
def test_options(call, error, name):
    with pytest.raises(error, match=name):
        call()


def test_colour_that_prints_as_black_warns():
    with pytest.warns(UserWarning, match="prints as black"):
        warned = dedovezir.logo(GOOD, colors="0x123456", halftone="dither")
    assert warned.bmp == dedovezir.run(
        "QORLogoImgProc", GOOD, dict(width=12, height=10, colorCount=1, colors=[0x123456],
                                     halftone=1, brightness=3))[1]
