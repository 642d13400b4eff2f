"""The tone-keeping methods and their settings: the same bytes as logoimg logo for the same
options, the settings read (not ignored), and every refusal in the host's words."""

import pytest

import dedovezir
from bitmaps import rgb24

# Gradients and a red disc within 40 to 200 of every channel: a levels stretch has room.
SOURCE = rgb24([[(200, 60, 60) if (x - 40) ** 2 + (y - 18) ** 2 < 150 else
                 (40 + (x * 160) // 60, 40 + (y * 160) // 36, 120) for x in range(61)]
                for y in range(37)])

TONE_METHODS = ["threshold", "bayer", "floyd-steinberg", "atkinson", "jarvis", "dbs"]


@pytest.mark.parametrize("keywords, args", [
    (dict(), []),
    (dict(halftone="dither"), ["--halftone", "dither"]),
    (dict(halftone="floyd-steinberg", gamma="linear", stretch=True),
     ["--halftone", "floyd-steinberg", "--gamma", "linear", "--stretch", "on"]),
    (dict(halftone="dbs", gamma=70, width=90, colors="red,black"),
     ["--halftone", "dbs", "--gamma", "70", "--width", "90", "--colors", "red,black"]),
    (dict(halftone=19, gamma=220, stretch=False, brightness=2),
     ["--halftone", "19", "--gamma", "220", "--stretch", "off", "--brightness", "2"]),
], ids=["defaults", "dither", "floyd-steinberg-linear-stretched", "dbs-two-colours",
        "atkinson-by-number"])
def test_same_bytes_as_logoimg(logoimg, tmp_path, keywords, args):
    exit_code, tool, error = logoimg(["logo", *args], SOURCE, tmp_path)
    assert exit_code == 0, error
    assert dedovezir.logo(SOURCE, **keywords).bmp == tool


@pytest.mark.parametrize("method", TONE_METHODS)
def test_the_settings_change_the_dots(method):
    plain = dedovezir.logo(SOURCE, halftone=method).bmp
    assert dedovezir.logo(SOURCE, halftone=method, gamma="darkness", stretch=False).bmp == plain
    assert dedovezir.logo(SOURCE, halftone=method, gamma="linear").bmp != plain
    assert dedovezir.logo(SOURCE, halftone=method, stretch=True).bmp != plain


GAMMA_WORDS = ("gamma must be a whole number from 25 to 400 (hundredths; 100 or darkness, "
               "ink cover equal to darkness; 220 or linear, linear light), not ")
TONE_ONLY = ("is read by the tone-keeping methods only (threshold, bayer, floyd-steinberg, "
             "atkinson, jarvis or dbs)")


@pytest.mark.parametrize("keywords, error, words", [
    (dict(halftone="stipple"), ValueError,
     "halftone must be grey, dither, diffusion, threshold, bayer, floyd-steinberg, atkinson, "
     "jarvis or dbs (or 0, 1, 2, 16, 17, 18, 19, 20 or 21), not 'stipple'"),
    (dict(halftone=3), ValueError, "halftone must be grey, dither"),
    (dict(gamma=24), ValueError, GAMMA_WORDS + "'24'"),
    (dict(gamma=401), ValueError, GAMMA_WORDS + "'401'"),
    (dict(gamma=10**30), ValueError, GAMMA_WORDS + "'1" + "0" * 30 + "'"),
    (dict(gamma="bright"), ValueError, GAMMA_WORDS + "'bright'"),
    (dict(halftone="dither", gamma=100), ValueError, "gamma " + TONE_ONLY + "; dither keeps"),
    (dict(halftone="grey", stretch=False), ValueError, "stretch " + TONE_ONLY + "; grey keeps"),
    (dict(halftone=2, gamma="linear", stretch=True), ValueError, "gamma " + TONE_ONLY),
    (dict(gamma=1.5), TypeError, "gamma must be an int or a str, not float"),
    (dict(gamma=True), TypeError, "gamma must be an int or a str, not bool"),
    (dict(stretch="on"), TypeError, "stretch must be a bool, not str"),
    (dict(stretch=1), TypeError, "stretch must be a bool, not int"),
], ids=lambda value: value if isinstance(value, str) and len(value) < 20 else None)
def test_refusals(keywords, error, words):
    with pytest.raises(error) as raised:
        dedovezir.logo(SOURCE, **keywords)
    assert str(raised.value).startswith(words)


def test_refusals_are_the_tools_words(logoimg, tmp_path):
    # The same refusal from both front ends, each under its own name of the option.
    for keywords, args in [(dict(gamma=9), ["--gamma", "9"]),
                           (dict(halftone="diffusion", stretch=True),
                            ["--halftone", "diffusion", "--stretch", "on"])]:
        exit_code, written, error = logoimg(["logo", *args], SOURCE, tmp_path)
        assert (exit_code, written) == (2, None)
        with pytest.raises(ValueError) as raised:
            dedovezir.logo(SOURCE, **keywords)
        assert f"logoimg logo: {raised.value} (try" in error.replace("--", "")
