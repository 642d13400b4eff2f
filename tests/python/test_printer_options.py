"""The printer options of Logo.printer() and zpl_print_command(), as keywords of the host's
option table; the print colours of logo() held to the host's rules, as logoimg holds them."""

import re

import pytest

import dedovezir
from bitmaps import layout
from test_printer import read_raster

LOGO = dedovezir.logo(layout("rgb24", 61, 40, seed=4))


@pytest.mark.parametrize("format,options,pattern", [
    ("tspl", dict(dpi=300), rb"SIZE 5\.2 mm,3\.4 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\n"
             rb"BITMAP 0,0,8,40,0,.{320}\r\nPRINT 1\r\n"),
    ("tspl", dict(fragment=True), rb"BITMAP 0,0,8,40,0,.*\r\n"),
    ("epl2", dict(fragment="on"), rb"GW0,0,8,40,.*\n"),
    ("cpcl", dict(cpcl_form="binary", dpi=152), rb"! 0 152 152 40 1\r\nCG 8 40 0 0 .*PRINT\r\n"),
    ("zpl", dict(compression="acs", fragment=True), rb"\^GFA,320,320,8,[G-Zg-z0-9A-F,!:]*\^FS"),
    ("zpl", dict(graphic_name="E:LOGO"), rb"~DGE:LOGO\.GRF,320,8,[0-9A-F]*"),
    ("zpl", dict(label_size=True), rb"\^XA\^PW61\^LL40\^FO0,0\^GFA,.*\^XZ"),
    ("star-raster", dict(), rb"\x1b\*rA(b\x08\x00.{8}){40}\x1b\*rB"),
], ids=["tspl-dpi", "tspl-fragment", "epl2-fragment", "cpcl-binary", "zpl-acs-fragment",
        "zpl-stored", "zpl-label-size", "star-raster"])
def test_options_shape_the_stream(format, options, pattern):
    assert re.fullmatch(pattern, LOGO.printer(format, **options), re.DOTALL)


def test_band_rows_make_smaller_bands():
    tall = dedovezir.logo(layout("rgb24", 61, 40, seed=4), width=30, height=100)
    bands = tall.printer("escpos-raster", band_rows=32)
    assert bands.count(b"\x1dv0\x00") == 4
    assert (read_raster(bands)[0] == read_raster(tall.printer("escpos-raster"))[0]).all()


@pytest.mark.parametrize("given,same", [
    (dict(dpi=300), dict(dpi="300")),
    (dict(fragment=True), dict(fragment="on")),
    (dict(fragment=False), dict()),
    (dict(dpi=203), dict()),
])
def test_a_value_as_text_number_or_bool(given, same):
    assert LOGO.printer("tspl", **given) == LOGO.printer("tspl", **same)


@pytest.mark.parametrize("format,options,error,words", [
    ("escpos-raster", dict(band_rows=0), ValueError,
     "band-rows is a number from 1 to 255, not '0'"),
    ("tspl", dict(dpi="1200"), ValueError, "dpi is a number from 100 to 600, not '1200'"),
    ("zpl", dict(compression="lzw"), ValueError, "compression is none, acs or z64, not 'lzw'"),
    ("zpl", dict(graphic_name="NINECHARS"), ValueError, "graphic-name must be 1 to 8 letters"),
    ("tspl", dict(compression="acs"), ValueError,
     "compression applies to the printer format zpl only; tspl takes dpi, fragment and align"),
    ("star-raster", dict(fragment=True), ValueError, "star-raster takes align"),
    ("zpl", dict(fragment=True, label_size=True), ValueError, "choose one"),
    ("zpl", dict(graphic_name="LOGO", fragment=True), ValueError,
     "give fragment to the label that prints the stored graphic"),
    ("zpl", dict(colour="red"), TypeError, "unknown printer option 'colour' (dpi, band_rows"),
    ("zpl", {"band-rows": 8}, TypeError, "unknown printer option 'band-rows'"),
    ("tspl", dict(dpi=300.0), TypeError, "dpi must be a str or an int, not float"),
    ("tspl", dict(fragment=1), TypeError, "fragment must be a str or a bool, not int"),
    ("zpl", dict(compression=True), TypeError, "compression must be a str, not bool"),
])
def test_refusals_name_what_is_accepted(format, options, error, words):
    with pytest.raises(error, match=re.escape(words)):
        LOGO.printer(format, **options)


def test_zpl_print_command():
    assert dedovezir.zpl_print_command("LOGO") == b"^XA^FO0,0^XGR:LOGO.GRF,1,1^FS^XZ"
    assert dedovezir.zpl_print_command("E:LOGO.GRF", fragment=True) == b"^XGE:LOGO.GRF,1,1^FS"
    for call, error, words in [
            (lambda: dedovezir.zpl_print_command("LO GO"), ValueError, "graphic-name must be"),
            (lambda: dedovezir.zpl_print_command("LOGO", compression="acs"), ValueError,
             "takes graphic-name and fragment only"),
            (lambda: dedovezir.zpl_print_command(7), TypeError, "graphic_name must be a str")]:
        with pytest.raises(error, match=words):
            call()


def test_printer_options_are_the_vocabularys():
    names = {row["name"] for row in dedovezir.PRINTER_OPTIONS.values()}
    assert {"band-rows", "dpi", "compression", "graphic-name", "fragment", "label-size",
            "cpcl-form"} <= names
    assert all(keyword == row["name"].replace("-", "_")
               for keyword, row in dedovezir.PRINTER_OPTIONS.items())
    for keyword in ("band_rows", "dpi", "compression", "cpcl_form"):
        assert keyword in dedovezir.Logo.printer.__doc__


@pytest.mark.parametrize("colors,words", [
    ("white", "colors 'white': white is the paper's colour and prints nothing; give black, "
              "red, green or blue"),
    (["black", 0xFFFFFF], "colors '0xFFFFFF': white is the paper's colour"),
    ("0xFFFFFFFF", "colors '0xFFFFFFFF': white is the paper's colour"),
    ("red,red", "colors gives 'red' twice; two print colours must differ (or give one)"),
    ([0x123456, "black"], "colors '0x123456' and 'black' both print as black"),
])
def test_print_colours_are_held_to_the_hosts_rules(colors, words):
    with pytest.raises(ValueError, match=re.escape(words)):
        dedovezir.logo(layout("rgb24", 8, 8, seed=1), colors=colors)


def test_key_colours_of_an_extraction_may_be_white():
    assert dedovezir.extract(layout("rgb24", 8, 8, seed=1), width=8, height=8,
                             keys="white").width == 8
