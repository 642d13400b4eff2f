"""Logo.printer(): the streams carry the logo's own dots, in every format and colour, and
the refusals name what to change."""

import re

import numpy as np
import pytest

import dedovezir
from bitmaps import layout

SOURCE = layout("rgb24", 61, 40, seed=4)


def unpack(data, width, height):
    """Dot rows (top first, MSB leftmost) as a height x width array of 0 and 1."""
    rows = np.frombuffer(bytes(data), np.uint8).reshape(height, -1)
    return np.unpackbits(rows, axis=1)[:, :width]


def read_raster(stream):
    """The planes of GS v 0 bands, one plane."""
    bands, at = [], 0
    while at < len(stream):
        assert stream[at:at + 4] == b"\x1dv0\x00"
        x = stream[at + 4] | stream[at + 5] << 8
        y = stream[at + 6] | stream[at + 7] << 8
        bands.append(unpack(stream[at + 8:at + 8 + x * y], x * 8, y))
        at += 8 + x * y
    return [np.vstack(bands)]


def read_graphics(stream):
    """The planes of GS ( L / GS 8 L function 112 commands, stacked per colour."""
    planes, at = {}, 0
    while at < len(stream):
        if stream[at:at + 3] == b"\x1d(L":
            count, body = stream[at + 3] | stream[at + 4] << 8, at + 5
        else:
            assert stream[at:at + 3] == b"\x1d8L"
            count, body = int.from_bytes(stream[at + 3:at + 7], "little"), at + 7
        command = stream[body:body + count]
        if command[:2] == b"\x30\x70":
            colour = command[5]
            x, y = command[6] | command[7] << 8, command[8] | command[9] << 8
            planes.setdefault(colour, []).append(unpack(command[10:], x, y))
        else:
            assert command == b"\x30\x32"  # print the buffer
        at = body + count
    return [np.vstack(planes[colour]) for colour in sorted(planes)]


def read_zpl(stream):
    match = re.fullmatch(rb"\^XA\^FO0,0\^GFA,(\d+),(\d+),(\d+),([0-9A-F]*)\^FS\^XZ", stream)
    total, _, row_bytes, hex_rows = match.groups()
    assert len(hex_rows) == 2 * int(total)
    return [unpack(bytes.fromhex(hex_rows.decode()), int(row_bytes) * 8,
                   int(total) // int(row_bytes))]


READERS = {"escpos-raster": read_raster, "escpos-graphics": read_graphics, "zpl": read_zpl}


@pytest.mark.parametrize("format", sorted(READERS))
@pytest.mark.parametrize("options", [
    dict(), dict(width=300, height=600, halftone="diffusion"), dict(colors="red,black"),
    dict(width=90, height=1700, colors="black,red"),
], ids=["own-size", "tall", "two-colours", "two-colours-in-bands"])
def test_streams_carry_the_dots(format, options):
    logo = dedovezir.logo(SOURCE, **options)
    dots = logo.dots()
    two = "colors" in options
    if two and not format.startswith("escpos-graphics"):
        with pytest.raises(ValueError, match="two colours"):
            logo.printer(format)
        return
    planes = READERS[format](logo.printer(format))
    assert len(planes) == (2 if two else 1)
    for number, plane in enumerate(planes, 1):
        assert plane.shape[0] == logo.height
        assert (plane[:, :logo.width] == (dots == number)).all()
        assert not plane[:, logo.width:].any()


def test_every_format_gives_a_stream():
    logo = dedovezir.logo(SOURCE, width=100, height=50)
    streams = {format: logo.printer(format) for format in dedovezir.PRINTER_FORMATS}
    assert {"escpos-raster", "escpos-column", "escpos-graphics", "escpos-nv", "star-line",
            "zpl"} <= set(streams)
    assert all(streams.values())
    assert logo.printer("escpos-nv", key="AB") != streams["escpos-nv"]


def test_nv_print_command():
    assert dedovezir.nv_print_command("AB") == b"\x1d(L\x06\x00\x30\x45AB\x01\x01"
    assert dedovezir.nv_print_command() == dedovezir.nv_print_command("L1")


@pytest.mark.parametrize("call,error,match", [
    (lambda logo: logo.printer("escpos"), ValueError, "format"),
    (lambda logo: logo.printer(1), TypeError, "format"),
    (lambda logo: logo.printer("escpos-nv", key="A"), ValueError, "key"),
    (lambda logo: logo.printer("escpos-nv", key="A\x7f"), ValueError, "key"),
    (lambda logo: logo.printer("escpos-raster", key="AB"), ValueError, "key"),
    (lambda logo: dedovezir.logo(SOURCE, width=3000, height=4).printer("escpos-graphics"),
     ValueError, "2047"),
    (lambda logo: dedovezir.nv_print_command("ABC"), ValueError, "key"),
], ids=["unknown-format", "format-type", "short-key", "key-char", "key-elsewhere", "too-wide",
        "nv-print-key"])
def test_refusals(call, error, match):
    with pytest.raises(error, match=match):
        call(dedovezir.logo(SOURCE))
