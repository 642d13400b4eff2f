"""The native module's entry points check every length and value they are given, whatever the
package passes: a colour list shorter than the command reads, a record of the wrong shape, a
path of odd length, pixels fewer than the picture needs, a limit below 1 each raise, and none
reads past what it was given."""

import pytest

import dedovezir
from dedovezir import _native
from bitmaps import layout

BMP = layout("rgb24", 6, 5)
LOGO, RESIZE, BRIGHTNESS, EXTRACT = (_native.Command.LOGO, _native.Command.RESIZE,
                                     _native.Command.BRIGHTNESS, _native.Command.EXTRACT)


def record(width=5, height=5, count=1, colors=(0,), halftone=1, brightness=3, pixel_format=2):
    return (width, height, count, None if colors is None else list(colors), halftone,
            brightness, pixel_format)


# (command, colorCount, pixelFormat, entries read): what each export reads.
READS = [
    (LOGO, 1, 0, 1), (LOGO, 2, 0, 2), (LOGO, 5, 0, 2), (LOGO, 0, 0, 0), (LOGO, -3, 0, 0),
    (EXTRACT, 2, 2, 1), (EXTRACT, 1, 256, 1), (EXTRACT, 2, 256, 2), (EXTRACT, 7, 256, 2),
    (EXTRACT, 2, 8, 0), (RESIZE, 2, 256, 0), (BRIGHTNESS, 2, 0, 0),
]


@pytest.mark.parametrize("command,count,pixel_format,read", READS)
def test_colors_read(command, count, pixel_format, read):
    assert _native.colors_read(command, count, pixel_format) == read


@pytest.mark.parametrize("command,count,pixel_format,read", [r for r in READS if r[3] > 0])
def test_a_colour_list_shorter_than_the_command_reads_is_refused(command, count, pixel_format,
                                                                 read):
    short = record(count=count, colors=[0] * (read - 1), pixel_format=pixel_format)
    with pytest.raises(ValueError, match=f"colors has {read - 1} entries, but the command "
                                         f"reads {read}"):
        _native.run_export(command, BMP, short)
    source = _native.Source.open(BMP, b"", 100)
    with pytest.raises(ValueError, match="colors has"):
        source.run(command, short)
    # The source is still there for a record that holds every entry.
    enough = record(count=count, colors=[0] * read, pixel_format=pixel_format)
    assert source.run(command, enough)
    status, _ = _native.run_export(command, BMP, enough)
    assert status == 0


@pytest.mark.parametrize("fields,error,match", [
    ((5, 5, 1, [0], 1, 3), ValueError, "seven fields"),
    ((5, 5, 1, [0], 1, 3, 0, 0), ValueError, "seven fields"),
    ((1 << 31, 5, 1, [0], 1, 3, 0), ValueError, "width must fit"),
    ((5, -(1 << 31) - 1, 1, [0], 1, 3, 0), ValueError, "height must fit"),
    ((5, 5, 1, [0], 1, 3, -1), ValueError, "pixelFormat must fit"),
    ((5, 5, 1, [0], 1, 3, 1 << 32), ValueError, "pixelFormat must fit"),
    ((5, 5, 1, [1 << 32], 1, 3, 0), ValueError, r"colors\[0\] must fit"),
    ((5, 5, 1, [-1], 1, 3, 0), ValueError, r"colors\[0\] must fit"),
    ((5, 5, "1", [0], 1, 3, 0), TypeError, "colorCount must be an int"),
    ((5, 5, 1, [0], 1.0, 3, 0), TypeError, "halftone must be an int"),
    ((5, 5, 1, [0], 1, True, 0), TypeError, "brightness must be an int"),
    ((5, 5, 1, "abc", 1, 3, 0), TypeError, "colors must be a list"),
    ((5, 5, 1, b"\0\0\0\0", 1, 3, 0), TypeError, "colors must be a list"),
    ((5, 5, 1, [0.5], 1, 3, 0), TypeError, r"colors\[0\] must be an int"),
])
def test_a_record_of_the_wrong_shape_is_refused(fields, error, match):
    with pytest.raises(error, match=match):
        _native.run_export(LOGO, BMP, fields)
    with pytest.raises(error, match=match):
        _native.Source.open(BMP, b"", 100).run(LOGO, fields)


def test_a_command_of_no_known_value_is_refused():
    unknown = _native.Command(7)  # the enum takes any number
    with pytest.raises(ValueError, match="command must be"):
        _native.run_export(unknown, BMP, record())
    with pytest.raises(ValueError, match="command must be"):
        _native.Source.open(BMP, b"", 100).run(unknown, record())
    with pytest.raises(ValueError, match="command must be"):
        _native.colors_read(unknown, 1, 2)


def failure(call):
    """The status and by_option of the host failure `call` raises."""
    with pytest.raises(_native.Failure) as raised:
        call()
    status, _message, _line, by_option = raised.value.args
    return status, by_option


@pytest.mark.parametrize("width,height,pixels,channels", [
    (4, 3, bytes(4 * 3 * 3 - 1), 3),
    (4, 3, bytes(4 * 3 * 3), 4),
    (4, 3, b"", 3),
    (1, 1, bytes(2), 3),
])
def test_pixels_fewer_than_the_picture_needs_are_refused(width, height, pixels, channels):
    assert failure(lambda: _native.Source.from_pixels(width, height, pixels, channels, 100)) == (
        dedovezir.ERR_PARAM, True)


@pytest.mark.parametrize("channels", [0, 1, 2, 5, -1, 1 << 20])
def test_pixels_of_other_channel_counts_are_refused(channels):
    with pytest.raises(ValueError, match="channels must be 3"):
        _native.Source.from_pixels(1, 1, bytes(64), channels, 100)


def test_pixels_are_weighed_before_their_buffer_is_taken():
    # No buffer at all: the size alone is refused first.
    assert failure(lambda: _native.Source.from_pixels(30000, 30000, None, 3, 1000)) == (
        dedovezir.ERR_FORMAT, False)
    assert failure(lambda: _native.check_pixels(30000, 30000, 1000)) == (dedovezir.ERR_FORMAT,
                                                                         False)
    assert failure(lambda: _native.check_pixels(0, 5, 1000)) == (dedovezir.ERR_PARAM, True)
    assert failure(lambda: _native.check_pixels(70000, 70000, 1 << 62)) == (dedovezir.ERR_PARAM,
                                                                            True)
    _native.check_pixels(40, 25, 1000)


PATH = "logo.bmp".encode("utf-16-le")


@pytest.mark.parametrize("call,match", [
    (lambda: _native.Source.read(PATH + b"\0", b"", 100), "even number of bytes"),
    (lambda: _native.Source.read(b"a\0\0\0b\0", b"", 100), "NUL"),
    (lambda: _native.write_output(b"x", b"", b"x"), "even number of bytes"),
    (lambda: _native.write_output("a\0b".encode("utf-16-le"), b"", b"x"), "NUL"),
    (lambda: _native.Source.read(PATH, b"", 0), "max_pixels"),
    (lambda: _native.Source.open(BMP, b"", -5), "max_pixels"),
    (lambda: _native.Source.from_pixels(1, 1, bytes(3), 3, 0), "max_pixels"),
    (lambda: _native.check_pixels(1, 1, 0), "max_pixels"),
    (lambda: _native.logo_size(0, None, 5, 5), "width"),
    (lambda: _native.logo_size(None, -3, 5, 5), "height"),
], ids=["odd-path", "nul-path", "odd-output", "nul-output", "read-limit", "open-limit",
        "pixels-limit", "check-limit", "logo-width", "logo-height"])
def test_lengths_and_values_out_of_range_are_refused(call, match):
    with pytest.raises(ValueError, match=match):
        call()


@pytest.mark.parametrize("bmp", [b"", b"BM", BMP[:60], BMP[:-1], b"\x89PNG\r\n\x1a\n"])
def test_a_short_logo_bitmap_is_refused_for_a_printer(bmp):
    status, _ = failure(lambda: _native.print_logo(bmp, "escpos-raster", None))
    assert status in (dedovezir.ERR_FORMAT, dedovezir.ERR_PARAM)
