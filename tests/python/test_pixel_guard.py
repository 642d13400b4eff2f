"""The pixel guard (max_pixels) weighs every kind of source before anything is decoded or
gathered: files by their header, NumPy arrays by their shape, Pillow images by their size,
each refused with the host's words (FormatError)."""

import numpy as np
import pytest
from PIL import Image

import dedovezir
from bitmaps import layout

WIDTH, HEIGHT = 40, 30


def broadcast(channels):
    """A view of a few bytes that claims WIDTH x HEIGHT pixels."""
    return np.broadcast_to(np.zeros((1, 1, channels), np.uint8), (HEIGHT, WIDTH, channels))


SOURCES = {
    "bmp": lambda: layout("rgb24", WIDTH, HEIGHT),
    "array-rgb": lambda: broadcast(3),
    "array-rgba": lambda: broadcast(4),
    "contiguous-array": lambda: np.zeros((HEIGHT, WIDTH, 3), np.uint8),
    "pil-rgb": lambda: Image.new("RGB", (WIDTH, HEIGHT)),
    "pil-rgba": lambda: Image.new("RGBA", (WIDTH, HEIGHT)),
    "pil-palette": lambda: Image.new("P", (WIDTH, HEIGHT)),
}

COMMANDS = [
    lambda source, limit: dedovezir.logo(source, max_pixels=limit),
    lambda source, limit: dedovezir.resize(source, width=4, height=3, max_pixels=limit),
    lambda source, limit: dedovezir.brightness(source, max_pixels=limit),
    lambda source, limit: dedovezir.extract(source, width=4, height=3, keys="black",
                                            max_pixels=limit),
]


@pytest.fixture
def nothing_gathered(monkeypatch):
    """Gathering an array's or an image's pixels fails the test."""
    def gathered(*_args, **_kwargs):
        raise AssertionError("the pixels were gathered")
    monkeypatch.setattr(np, "ascontiguousarray", gathered)
    monkeypatch.setattr(Image.Image, "tobytes", gathered)
    monkeypatch.setattr(Image.Image, "convert", gathered)


@pytest.mark.parametrize("command", COMMANDS, ids=["logo", "resize", "brightness", "extract"])
@pytest.mark.parametrize("name", SOURCES)
def test_beyond_the_limit_is_refused_before_anything_is_gathered(name, command,
                                                                 nothing_gathered):
    with pytest.raises(dedovezir.FormatError) as refused:
        command(SOURCES[name](), WIDTH * HEIGHT - 1)
    assert str(refused.value) == (
        f"the source is {WIDTH} x {HEIGHT} pixels, more than the limit of "
        f"{WIDTH * HEIGHT - 1}; max_pixels= raises it (LOGOIMG_ERR_FORMAT, 52)")
    assert refused.value.status == dedovezir.ERR_FORMAT


@pytest.mark.parametrize("name", SOURCES)
def test_at_the_limit_is_taken(name):
    assert dedovezir.logo(SOURCES[name](), max_pixels=WIDTH * HEIGHT).width == WIDTH


def test_a_broadcast_array_of_900_megapixels_is_refused_by_the_default_limit(nothing_gathered):
    huge = np.broadcast_to(np.zeros((1, 1, 3), np.uint8), (30000, 30000, 3))
    with pytest.raises(dedovezir.FormatError, match="30000 x 30000 pixels, more than the limit "
                                                    "of 1000; max_pixels= raises it"):
        dedovezir.logo(huge, max_pixels=1000)
    with pytest.raises(dedovezir.FormatError, match=f"limit of {dedovezir.DEFAULT_MAX_PIXELS};"):
        dedovezir.logo(huge)
