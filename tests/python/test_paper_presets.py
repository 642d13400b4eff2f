"""Paper and label presets, the receipt framing and the placement on labels through
logo() and Logo.printer(), and nv_delete_command(): the host's words and streams, as
logoimg writes them."""

import re

import pytest

import dedovezir
from bitmaps import layout

PICTURE = layout("rgb24", 120, 30, seed=9)


@pytest.mark.parametrize("preset,size", [
    (dict(paper="80mm"), (576, 144)),
    (dict(paper="80mm", dpi=180), (512, 128)),
    (dict(paper="58mm"), (384, 96)),
    (dict(paper="112mm", dpi="203"), (832, 208)),
    (dict(label="4x0.5in"), (408, 102)),   # the label's height decides
    (dict(label="100x150mm"), (799, 200)),
    (dict(paper="80mm", width=100), (100, 25)),  # a side given comes first
], ids=["80mm", "80mm-180", "58mm", "112mm", "short-label", "label-mm", "width"])
def test_a_preset_sizes_the_logo(preset, size):
    made = dedovezir.logo(PICTURE, **preset)
    assert (made.width, made.height) == size


def test_framing_around_the_stream_and_placement_on_a_label():
    logo = dedovezir.logo(PICTURE, width=200)
    plain = logo.printer("escpos-raster")
    framed = logo.printer("escpos-raster", paper="80mm", align="center", init=True, feed=3,
                          cut=True)
    assert framed == b"\x1b@\x1ba\x01" + plain + b"\x1ba\x00\x1bd\x03\x1dVA\x00"
    assert logo.printer("star-line", init=True, cut=True).startswith(b"\x1b@\x1b0")
    label = logo.printer("zpl", label="4x6in", align="right")
    assert label.startswith(b"^XA^FO612,0^GFA,")
    tspl = logo.printer("tspl", label="4x6in", dpi=300, align="center")
    assert re.match(rb"SIZE 101\.6 mm,152\.4 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 500,0,25,50,",
                    tspl)


@pytest.mark.parametrize("call,error,words", [
    (lambda: dedovezir.logo(PICTURE, paper="76mm"), ValueError,
     "paper is 58mm, 80mm or 112mm, not '76mm'"),
    (lambda: dedovezir.logo(PICTURE, paper="80mm", dpi=250), ValueError,
     "dpi is 180, 203 or 300, not '250'"),
    (lambda: dedovezir.logo(PICTURE, label="4x6"), ValueError, "label is WIDTHxHEIGHT in mm or in"),
    (lambda: dedovezir.logo(PICTURE, paper=80), TypeError, "paper must be a str, not int"),
    (lambda: dedovezir.logo(PICTURE, dpi=2.5), TypeError, "dpi must be an int or a str"),
    (lambda: dedovezir.logo(PICTURE, width=600).printer("escpos-raster", paper="58mm"),
     ValueError, "the picture is 600 dots across, the paper 384"),
    (lambda: dedovezir.logo(PICTURE).printer("escpos-raster", feed=256), ValueError,
     "feed is a number from 0 to 255, not '256'"),
    (lambda: dedovezir.logo(PICTURE).printer("zpl", cut=True), ValueError,
     "cut applies to the printer format escpos-raster"),
    (lambda: dedovezir.logo(PICTURE).printer("zpl", align="right"), ValueError,
     "align places the logo on the label: give the label's size"),
    (lambda: dedovezir.logo(PICTURE).printer("zpl", paper="80mm"), ValueError,
     "paper is for the receipt formats"),
    (lambda: dedovezir.logo(PICTURE).printer("escpos-raster", align=1), TypeError,
     "align must be a str, not int"),
    (lambda: dedovezir.nv_delete_command(), ValueError, "give key (one stored logo) or all=True"),
    (lambda: dedovezir.nv_delete_command("L1", all=True), ValueError, "give key"),
    (lambda: dedovezir.nv_delete_command("L"), ValueError, "the key must be two characters"),
])
def test_refusals_name_what_is_accepted(call, error, words):
    with pytest.raises(error, match=re.escape(words)):
        call()


def test_nv_delete_command():
    assert dedovezir.nv_delete_command("Zz") == b"\x1d(L\x04\x000BZz"
    assert dedovezir.nv_delete_command(all=True) == b"\x1d(L\x05\x000ACLR"


def test_presets_are_the_vocabularys():
    papers = {row["name"]: row["dots"] for row in dedovezir.PRESETS["papers"]}
    assert papers["80mm"] == [512, 576, 856]
    assert dedovezir.PRESETS["dpis"] == [180, 203, 300]
    assert dedovezir.PRINTER_OPTIONS["paper"]["choices"] == ["58mm", "80mm", "112mm"]
    assert dedovezir.PRINTER_OPTIONS["cut"]["flag"] is True
