"""Every kind of source gives the logo of the equivalent 24-bit bitmap: paths, file bytes,
Pillow images, NumPy arrays and PNG files, with alpha laid over white."""

import io
import random
import subprocess
import sys

import numpy as np
import pytest
from PIL import Image

import dedovezir
from bitmaps import bgra32_alpha, layout, over_white, picture, rgb24

WIDTH, HEIGHT = 37, 23
OPTIONS = dict(width=50, height=30, colors=("red", "black"), halftone="diffusion")


def rgba_rows(seed=3):
    rng = random.Random(seed)
    return [[(r, g, b, rng.choice((0, 17, 128, 254, 255))) for r, g, b in row]
            for row in picture(WIDTH, HEIGHT, seed)]


def flattened(rows):
    """The 24-bit bitmap of RGBA rows laid over white."""
    return rgb24([[tuple(over_white(c, a) for c in (r, g, b)) for r, g, b, a in row]
                  for row in rows])


def png_bytes(image):
    out = io.BytesIO()
    image.save(out, "PNG")
    return out.getvalue()


RGB_ROWS = picture(WIDTH, HEIGHT, 5)
RGB_ARRAY = np.array(RGB_ROWS, np.uint8)
RGBA_ROWS = rgba_rows()
RGBA_ARRAY = np.array(RGBA_ROWS, np.uint8)


def expected(rows_bitmap):
    return dedovezir.logo(rows_bitmap, **OPTIONS).bmp


needs_png = pytest.mark.skipif("PNG" not in dedovezir._vocabulary.SOURCE_FORMATS,
                               reason="this build reads no PNG files")

QUANTISED = Image.fromarray(RGB_ARRAY, "RGB").quantize(64)


@pytest.mark.parametrize("source,rows", [
    (RGB_ARRAY, RGB_ROWS),
    (np.asfortranarray(RGB_ARRAY), RGB_ROWS),
    (np.pad(RGB_ARRAY, ((0, 0), (0, 0), (0, 1)))[:, :, :3], RGB_ROWS),  # a strided view
    (Image.fromarray(RGB_ARRAY, "RGB"), RGB_ROWS),
    (png_bytes(Image.fromarray(RGB_ARRAY, "RGB")), RGB_ROWS),
    (QUANTISED, np.asarray(QUANTISED.convert("RGB")).tolist()),
    (png_bytes(QUANTISED), np.asarray(QUANTISED.convert("RGB")).tolist()),
], ids=["array", "fortran-array", "strided-array", "pil-rgb", "png-rgb", "pil-palette",
        "png-palette"])
def test_rgb_sources(source, rows):
    assert dedovezir.logo(source, **OPTIONS).bmp == expected(rgb24(rows))


@pytest.mark.parametrize("make", [
    lambda: RGBA_ARRAY,
    lambda: Image.fromarray(RGBA_ARRAY, "RGBA"),
    lambda: png_bytes(Image.fromarray(RGBA_ARRAY, "RGBA")),
    lambda: bgra32_alpha(RGBA_ROWS),
    lambda: bgra32_alpha(RGBA_ROWS, info_size=124, top_down=True),
], ids=["array", "pil-rgba", "png-rgba", "bmp-alpha", "bmp-alpha-top-down"])
def test_rgba_sources_lie_over_white(make):
    assert dedovezir.logo(make(), **OPTIONS).bmp == expected(flattened(RGBA_ROWS))


def test_palette_image_with_transparency():
    image = Image.new("P", (8, 4))
    image.putpalette([255, 0, 0, 0, 0, 255] + [0] * 762)
    image.paste(1, (4, 0, 8, 4))
    image.info["transparency"] = 1
    rows = [[(255, 0, 0)] * 4 + [(255, 255, 255)] * 4 for _ in range(4)]
    assert dedovezir.logo(image).bmp == dedovezir.logo(rgb24(rows)).bmp


def test_grey_image_is_read_as_rgb():
    grey = Image.fromarray(np.arange(WIDTH * HEIGHT, dtype=np.uint8).reshape(HEIGHT, WIDTH))
    rows = [[(v, v, v) for v in row] for row in np.asarray(grey).tolist()]
    assert dedovezir.logo(grey, **OPTIONS).bmp == expected(rgb24(rows))


def test_path_sources(tmp_path):
    bmp = tmp_path / "logo.BMP"
    bmp.write_bytes(layout("pal4", WIDTH, HEIGHT))
    png = tmp_path / "logo.Png"
    Image.fromarray(RGBA_ARRAY, "RGBA").save(png, "PNG")
    assert dedovezir.logo(bmp).bmp == dedovezir.logo(bmp.read_bytes()).bmp
    assert dedovezir.logo(str(bmp)).bmp == dedovezir.logo(bmp.read_bytes()).bmp
    assert dedovezir.logo(png, **OPTIONS).bmp == expected(flattened(RGBA_ROWS))


PNG_FILE = png_bytes(Image.fromarray(RGBA_ARRAY, "RGBA"))
BMP_FILE = layout("pal4", WIDTH, HEIGHT)
NAMES = ["logo.bmp", "logo.png", "logo.BMP", "logo.txt", "logo"]


def outcome(call, name):
    """What a call gives: the logo's bytes, or the exception's kind, status and words with the
    source's name taken out."""
    try:
        return call().bmp
    except dedovezir.Error as error:
        return type(error), error.status, str(error).replace(name, "")


@pytest.mark.parametrize("content,words", [
    pytest.param(PNG_FILE, None, marks=needs_png),
    (BMP_FILE, None),
    (b"not a picture\n", "the source is not a BMP or PNG file"),
    (b"", "the source is not a BMP or PNG file"),
    (BMP_FILE[:30], "the source is not a supported or intact bitmap"),
    pytest.param(PNG_FILE[:20], "the source is not an intact PNG file", marks=needs_png),
], ids=["png", "bmp", "text", "empty", "truncated-bmp-header", "truncated-png-header"])
def test_content_decides_whatever_the_name(tmp_path, content, words):
    # Every name, and the bytes themselves, give the same logo or the same refusal.
    outcomes = []
    for name in NAMES:
        path = tmp_path / name
        path.write_bytes(content)
        outcomes.append(outcome(lambda: dedovezir.logo(path, **OPTIONS), f" '{path}'"))
    outcomes.append(outcome(lambda: dedovezir.logo(content, **OPTIONS), ""))
    assert all(each == outcomes[0] for each in outcomes), outcomes
    if words is None:
        assert outcomes[0] == dedovezir.logo(content, **OPTIONS).bmp
    else:
        kind, status, line = outcomes[0]
        assert (kind, status) == (dedovezir.FormatError, 52)
        assert line.startswith(words) and line.endswith(" (LOGOIMG_ERR_FORMAT, 52)")


def strided(data):
    """The bytes as a view that is not contiguous: every other byte of a longer buffer."""
    doubled = bytearray(2 * len(data))
    doubled[::2] = data
    return memoryview(doubled)[::2]


@pytest.mark.parametrize("wrap", [bytearray, memoryview, strided],
                         ids=["bytearray", "memoryview", "strided-memoryview"])
def test_file_bytes_in_any_buffer(wrap):
    record = dict(width=9, height=5)
    assert dedovezir.logo(wrap(BMP_FILE)).bmp == dedovezir.logo(BMP_FILE).bmp
    assert (dedovezir.run("QORLogoImgReSize", wrap(BMP_FILE), record) ==
            dedovezir.run("QORLogoImgReSize", BMP_FILE, record))


@pytest.mark.parametrize("command", [
    lambda s: dedovezir.resize(s, width=9, height=40),
    lambda s: dedovezir.brightness(s, level=2),
    lambda s: dedovezir.extract(s, width=20, height=20, keys=["white", "0x00ff00"], format=256),
], ids=["resize", "brightness", "extract"])
def test_other_commands_take_every_source(command):
    reference = command(rgb24(RGB_ROWS)).bmp
    assert command(RGB_ARRAY).bmp == reference
    assert command(Image.fromarray(RGB_ARRAY)).bmp == reference
    assert command(png_bytes(Image.fromarray(RGB_ARRAY))).bmp == reference


def test_without_pillow_and_numpy(tmp_path):
    # A fresh interpreter in which both imports fail: paths and bytes still work, and the
    # methods that need them say which.
    source = tmp_path / "logo.bmp"
    source.write_bytes(layout("rgb24", 16, 8))
    script = f"""
import sys
sys.modules["numpy"] = None
sys.modules["PIL"] = None
import dedovezir
logo = dedovezir.logo({str(source)!r}, width=8)
assert logo.bmp == dedovezir.logo(open({str(source)!r}, "rb").read(), width=8).bmp
for method, name in ((logo.dots, "NumPy"), (logo.to_pil, "Pillow")):
    try:
        method()
    except ImportError as error:
        assert name in str(error), error
    else:
        raise AssertionError(method)
print("ok")
"""
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "ok"


@needs_png
def test_png_of_16_bits_and_a_colour_key_decode_as_logoimg_does(tmp_path):
    # libspng keeps the high byte of 16-bit samples (Pillow would clip them) and applies a
    # grey colour key as transparency.
    grey = (np.arange(WIDTH * HEIGHT, dtype=np.uint32).reshape(HEIGHT, WIDTH) * 61 % 65536)
    image = Image.fromarray(grey.astype(np.uint16), "I;16")
    rows = [[(v >> 8,) * 3 for v in row] for row in grey.tolist()]
    assert dedovezir.logo(png_bytes(image), **OPTIONS).bmp == expected(rgb24(rows))

    keyed = Image.fromarray((grey >> 8).astype(np.uint8), "L")
    path = tmp_path / "keyed.png"
    keyed.save(path, "PNG", transparency=int(grey[0, 0] >> 8))
    rows = [[(255,) * 3 if v >> 8 == grey[0, 0] >> 8 else (v >> 8,) * 3 for v in row]
            for row in grey.tolist()]
    assert dedovezir.logo(path, **OPTIONS).bmp == expected(rgb24(rows))
