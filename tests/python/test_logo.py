"""The results: Logo.dots() against the palette, to_pil(), the sizes and defaults."""

import inspect

import numpy as np
import pytest

import dedovezir
from bitmaps import layout, picture, rgb24

SOURCE = layout("rgb24", 45, 31, seed=9)


def palette_colours(result):
    """Every pixel's colour as the bitmap's own palette gives it, top row first (r, g, b)."""
    return np.asarray(result.to_pil().convert("RGB"))


@pytest.mark.parametrize("colors", ["black", "red", "blue,red", "black,green"])
def test_dots_follow_the_palette(colors):
    result = dedovezir.logo(SOURCE, width=70, height=40, colors=colors, halftone="diffusion")
    dots = result.dots()
    assert dots.shape == (40, 70) and dots.dtype == np.uint8
    pixels = palette_colours(result)
    white = (pixels == 255).all(axis=2)
    assert ((dots == 0) == white).all()
    planes = colors.split(",")
    assert set(np.unique(dots)) <= set(range(len(planes) + 1))
    # The first plane holds the darker of the two print colours.
    names = {"black": (0, 0, 0), "red": (255, 0, 0), "blue": (0, 0, 255), "green": (0, 255, 0)}
    luma = lambda c: 299 * c[0] + 587 * c[1] + 114 * c[2]
    ordered = sorted((names[name] for name in planes), key=luma)
    for plane, colour in enumerate(ordered, 1):
        assert (pixels[dots == plane] == colour).all()


def test_one_colour_logo_is_a_1_bit_bitmap():
    result = dedovezir.logo(SOURCE)
    assert (result.width, result.height, result.bits_per_pixel) == (45, 31, 1)
    assert result.dots().any() and not result.dots().all()


def test_extraction_dots_and_24_bit_results():
    rows = [[(255, 0, 0) if (x + y) % 3 == 0 else (0, 0, 0) if x % 2 else (9, 9, 9)
             for x in range(10)] for y in range(6)]
    # The extraction resizes first, as the resize command does.
    resized = dedovezir.resize(rgb24(rows), width=10, height=7)
    assert resized.bits_per_pixel == 24
    pixels = [[tuple(c) for c in row] for row in np.asarray(resized.to_pil()).tolist()]
    assert {c for row in pixels for c in row} == {c for row in rows for c in row}
    result = dedovezir.extract(rgb24(rows), width=10, height=7, keys="red,black", format=256)
    expected = [[1 if c == (255, 0, 0) else 2 if c == (0, 0, 0) else 0 for c in row]
                for row in pixels]
    assert (result.dots() == np.array(expected)).all()


def test_defaults_are_those_of_logoimg():
    parameters = inspect.signature(dedovezir.logo).parameters
    defaults = {name: parameters[name].default
                for name in ("colors", "halftone", "brightness", "max_pixels")}
    assert defaults == dict(colors=("black",), halftone="dbs", brightness=3,
                            max_pixels=100_000_000)
    assert dedovezir.DEFAULT_MAX_PIXELS == 100_000_000
    assert inspect.signature(dedovezir.brightness).parameters["level"].default == 3
    assert inspect.signature(dedovezir.nv_print_command).parameters["key"].default == "L1"
    assert dedovezir.logo(SOURCE).bmp == dedovezir.logo(
        SOURCE, colors="black", halftone="dbs", brightness=3).bmp


def test_size_defaults_to_the_sources_own(tmp_path):
    top_down = layout("rgb24-top-down", 33, 12)
    assert (dedovezir.logo(top_down).width, dedovezir.logo(top_down).height) == (33, 12)
    only_width = dedovezir.logo(top_down, width=66)
    assert (only_width.width, only_width.height) == (66, 24)
    array = np.array(picture(20, 8, 1), np.uint8)
    assert (dedovezir.logo(array).width, dedovezir.logo(array).height) == (20, 8)


@pytest.mark.parametrize("size, given, both", [
    ((100, 33), dict(width=50), (50, 17)),   # 16.5 rounds up, as logoimg logo --width 50
    ((3, 2), dict(width=2), (2, 1)),
    ((33, 100), dict(height=50), (17, 50)),
    ((100, 1), dict(width=10), (10, 1)),     # never less than one row
])
def test_one_side_gives_the_other_as_logoimg_does(clib, tmp_path, size, given, both):
    source = layout("rgb24", *size)
    record = dict(width=both[0], height=both[1], colorCount=1, colors=[0], halftone=1,
                  brightness=3)
    assert dedovezir.logo(source, halftone="dither", **given).bmp == clib.run(
        "QORLogoImgProc", source, record, tmp_path)[1]


def test_a_side_beyond_32_bits_asks_for_both():
    with pytest.raises(ValueError, match="a width of 2147483647 .* makes the height more than "
                                         "2147483647; give both the width and the height"):
        dedovezir.logo(layout("rgb24", 1, 2), width=2147483647)
    with pytest.raises(ValueError, match="a height of 1073741824 .* makes the width more than"):
        dedovezir.logo(layout("rgb24", 2, 1), height=1073741824)


def test_save_replaces_the_file_whole(tmp_path):
    result = dedovezir.logo(SOURCE, colors=["red"])
    target = tmp_path / "out.bmp"
    target.write_bytes(b"an earlier file")
    result.save(target)
    assert target.read_bytes() == result.bmp
    result.save(str(tmp_path / "logo \u00e9.bmp"))
    # The temporary file the write went through is gone.
    assert sorted(path.name for path in tmp_path.iterdir()) == ["logo \u00e9.bmp", "out.bmp"]
    assert "45 x 31" in repr(result)
