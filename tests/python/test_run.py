"""run() against the C library: the same status and the same bytes for every export, over
generated sources of every layout and over the BMP suite."""

import pytest

import dedovezir
from bitmaps import LAYOUTS, layout
from conftest import BMPSUITE

LOGO = "QORLogoImgProc"
RESIZE = "QORLogoImgReSize"
BRIGHTNESS = "QORLogoImgBrightness"
EXTRACT = "QORLogoImgExtractPix"

# Records that succeed on a readable source, one or more per export and output form.
WORKING = [
    (LOGO, dict(width=23, height=17, colorCount=1, colors=[0x000000], halftone=0, brightness=3)),
    (LOGO, dict(width=61, height=45, colorCount=1, colors=[0x0000FF], halftone=1, brightness=1)),
    (LOGO, dict(width=50, height=9, colorCount=2, colors=[0x0000FF, 0x000000], halftone=2,
                brightness=5)),
    (RESIZE, dict(width=31, height=7)),
    (BRIGHTNESS, dict(brightness=4)),
    (EXTRACT, dict(width=19, height=21, colorCount=1, colors=[0xFFFFFF], pixelFormat=2)),
    (EXTRACT, dict(width=19, height=21, colorCount=5, colors=[0x000000, 0xFFFFFF],
                   pixelFormat=256)),
]

# Records the exports refuse, each for the first check that fails, and missing arguments.
REFUSED = [
    (LOGO, dict(width=0, height=5, colorCount=1, colors=[0], halftone=1, brightness=3)),
    (LOGO, dict(width=5, height=5, colorCount=1, colors=[0], halftone=3, brightness=3)),
    (LOGO, dict(width=5, height=5, colorCount=1, colors=[0], halftone=1, brightness=6)),
    (LOGO, dict(width=5, height=5, colorCount=1, colors=None, halftone=1, brightness=3)),
    (RESIZE, dict(width=5, height=-1)),
    (BRIGHTNESS, dict(brightness=0)),
    (EXTRACT, dict(width=5, height=5, colorCount=1, colors=[0], pixelFormat=8)),
    (EXTRACT, dict(width=5, height=5, colorCount=0, colors=[0], pixelFormat=2)),
    (LOGO, None),
    (RESIZE, None),
]

SIZES = [(1, 1), (13, 6), (40, 33)]


def same_as_c(clib, tmp_path, export, source, record):
    expected = clib.run(export, source, record, tmp_path)
    got = dedovezir.run(export, source, record)
    assert got[0] == expected[0]
    assert got[1] == expected[1]
    return got


@pytest.mark.parametrize("name", [item[0] for item in LAYOUTS])
@pytest.mark.parametrize("size", SIZES, ids=lambda size: "%dx%d" % size)
@pytest.mark.parametrize("export,record", WORKING, ids=lambda value: str(value)[:40])
def test_generated_sources(clib, tmp_path, name, size, export, record):
    status, output = same_as_c(clib, tmp_path, export, layout(name, *size), record)
    assert status == 0 and output.startswith(b"BM")


@pytest.mark.parametrize("export,record", REFUSED, ids=lambda value: str(value)[:40])
def test_refused_records(clib, tmp_path, export, record):
    status, output = same_as_c(clib, tmp_path, export, layout("rgb24", 8, 8), record)
    assert status == dedovezir.ERR_PARAM and output is None


@pytest.mark.parametrize("export", dedovezir.EXPORTS)
def test_missing_source(clib, tmp_path, export):
    record = dict(width=4, height=4, colorCount=1, colors=[0], halftone=1, brightness=3,
                  pixelFormat=2)
    assert same_as_c(clib, tmp_path, export, None, record) == (dedovezir.ERR_SOURCE, None)


@pytest.mark.parametrize("path", sorted(BMPSUITE.glob("*/*.bmp")),
                         ids=lambda path: f"{path.parent.name}/{path.name}")
@pytest.mark.parametrize("export,record", WORKING[1:], ids=lambda value: str(value)[:40])
def test_bmp_suite(clib, tmp_path, path, export, record):
    same_as_c(clib, tmp_path, export, path.read_bytes(), record)


@pytest.mark.parametrize("source", [b"", b"BM", layout("rgb24", 9, 9)[:60],
                                    b"\x89PNG\r\n\x1a\n" + bytes(40)],
                         ids=["empty", "signature", "truncated", "png-bytes"])
def test_damaged_sources(clib, tmp_path, source):
    record = dict(width=4, height=4)
    status, _ = same_as_c(clib, tmp_path, RESIZE, source, record)
    assert status == dedovezir.ERR_FORMAT


def test_huge_source_is_a_memory_status(clib, tmp_path):
    # An 8-bit run-length file of 60000 x 60000 pixels in a few bytes: its 24-bit image would
    # take 10 GB.
    source = bytearray(layout("rle8", 4, 4))
    source[18:26] = (60000).to_bytes(4, "little") * 2
    status, _ = same_as_c(clib, tmp_path, RESIZE, bytes(source), dict(width=4, height=4))
    assert status == dedovezir.ERR_MEMORY


def test_record_as_dataclass_or_dict():
    source = layout("rgb24", 12, 12)
    fields = dict(width=7, height=3, colorCount=2, colors=(0, 0xFF), halftone=2, brightness=2)
    assert (dedovezir.run(LOGO, source, dedovezir.LogoImgParam(**fields)) ==
            dedovezir.run(LOGO, source, fields))


@pytest.mark.parametrize("export,record,message", [
    ("QORLogoImgNope", {}, "export_name"),
    (LOGO, {"colours": [0]}, "colours"),
    (LOGO, dict(width=1 << 31), "width"),
    (EXTRACT, dict(pixelFormat=-1), "pixelFormat"),
    (LOGO, dict(colorCount=2, colors=[0], width=3, height=3, halftone=1, brightness=3), "colors"),
    (EXTRACT, dict(colorCount=3, colors=[0], pixelFormat=256, width=3, height=3), "colors"),
    (LOGO, dict(colors=[1 << 32], colorCount=1), "colors[0]"),
])
def test_records_that_c_cannot_hold(export, record, message):
    with pytest.raises(ValueError, match=message.replace("[", r"\[")):
        dedovezir.run(export, layout("rgb24", 4, 4), record)


@pytest.mark.parametrize("export,source,record,message", [
    (3, b"", {}, "export_name"),
    (LOGO, "file.bmp", {}, "source_bytes"),
    (LOGO, b"", [1, 2], "record"),
    (LOGO, b"", dict(width="3"), "width"),
    (LOGO, b"", dict(colors=5), "colors"),
])
def test_wrong_types(export, source, record, message):
    with pytest.raises(TypeError, match=message):
        dedovezir.run(export, source, record)
