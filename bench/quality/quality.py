"""bench/quality/quality.py: the halftone quality table of bench/quality/run.

Every tool gets the same 24-bit pictures, 576 dots across: scikit-image's sample pictures
(resized once here with Pillow's Lanczos filter), logos, line art and text drawn here, and
flat patches of greys and colours. Each result is scored against its source after the same
Gaussian low-pass (sigma 1.5 dots), the eye's view of dots from a little way off, and each
method is timed in process. Prints a Markdown report and writes it to OUT/results.md, with
the sources and every result as PNG files under OUT/pictures.

    python3 quality.py --root REPO --logoimg PATH --python-dir DIR --node-dir DIR --out DIR
                       [--quick] [--revision-label WORDS]

Run through bench/quality/run, which checks the tools and builds logoimg first.
"""

from __future__ import annotations

import argparse
import datetime
import json
import os
import re
import statistics
import subprocess
import sys
import time
import timeit
from dataclasses import dataclass, field
from typing import Callable, Dict, List, Optional, Sequence, Tuple

import numpy as np
import PIL
import scipy
import skimage
import skimage.data
from PIL import Image, ImageDraw, ImageFont
from scipy import ndimage

WIDTH = 576                         # dots across every picture
SIGMA = 1.5                         # the low-pass, in dots
# Darkness = 1 - luma of the sRGB code values, by two weightings alike, as no tool's result
# should win by the metric's choice: those of sRGB's own (Rec. 709) primaries, the same as in
# the linear-light scores, and the Rec. 601 ones that Pillow, canvas-dither and Netpbm's
# ppmtopgm (and our tone-keeping methods) make grey by.
LUMA = np.array([0.2126, 0.7152, 0.0722])
LUMA_601 = np.array([0.299, 0.587, 0.114])
LINEAR_Y = np.array([0.2126, 0.7152, 0.0722])   # relative luminance of linear sRGB
# The inks as nominal sRGB colours, by the index every result is reduced to.
WHITE, BLACK, RED = 0, 1, 2
INKS = np.array([(255, 255, 255), (0, 0, 0), (255, 0, 0)], np.uint8)
IMAGEMAGICK = "/usr/bin/convert-im6.q16"
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
PHOTOS = ("camera", "astronaut", "coffee", "chelsea", "rocket")
SAMPLE_LOGOS = ("logo", "page")
TIME_SIZES = ((576, 360), (3400, 3400))
LINEAR_LIGHT_METHODS = ("floyd-steinberg", "dbs")   # also shown in linear light
LINEAR_LIGHT_GAMMA = 220


def log(*words: object) -> None:
    print("quality:", *words, file=sys.stderr, flush=True)


# --- Pictures ----------------------------------------------------------------------------

@dataclass
class Picture:
    name: str
    group: str                      # "photo", "logo" or "patches"
    rgb: np.ndarray                 # H x W x 3 uint8
    note: str = ""
    paths: Dict[str, str] = field(default_factory=dict)

    @property
    def height(self) -> int:
        return self.rgb.shape[0]

    @property
    def width(self) -> int:
        return self.rgb.shape[1]


def to_rgb(array: np.ndarray) -> Image.Image:
    """A sample picture as 24-bit RGB: grey replicated, transparency laid over white."""
    if array.ndim == 2:
        return Image.fromarray(array, "L").convert("RGB")
    if array.shape[2] == 4:
        image = Image.fromarray(array, "RGBA")
        white = Image.new("RGBA", image.size, (255, 255, 255, 255))
        return Image.alpha_composite(white, image).convert("RGB")
    return Image.fromarray(array, "RGB")


def to_width(image: Image.Image, width: int = WIDTH) -> np.ndarray:
    height = max(1, round(image.height * width / image.width))
    return np.asarray(image.resize((width, height), Image.LANCZOS))


def font(size: int, bold: bool = False) -> ImageFont.FreeTypeFont:
    return ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf" if bold
                                           else "DejaVuSans.ttf"), size)


class Canvas:
    """A drawing at four times the size, reduced by the average of each 4 x 4 block (edges
    anti-aliased as a scanner or a renderer would give them)."""

    S = 4

    def __init__(self, width: int, height: int) -> None:
        self.image = Image.new("RGB", (width * self.S, height * self.S), (255, 255, 255))
        self.draw = ImageDraw.Draw(self.image)

    def xy(self, *values: float) -> List[float]:
        return [v * self.S for v in values]

    def text(self, at: Tuple[float, float], words: str, size: int, fill, bold=False,
             anchor: str = "la") -> None:
        self.draw.text(self.xy(*at), words, font=font(size * self.S, bold), fill=fill,
                       anchor=anchor)

    def result(self) -> np.ndarray:
        w, h = self.image.size
        return np.asarray(self.image.resize((w // self.S, h // self.S), Image.BOX))


def shop_logo() -> np.ndarray:
    c = Canvas(WIDTH, 288)
    d = c.draw
    d.ellipse(c.xy(24, 24, 264, 264), fill=(20, 30, 90))           # the navy rim
    d.ellipse(c.xy(40, 40, 248, 248), fill=(230, 40, 40))          # the red disc
    c.text((144, 150), "24", 112, (255, 255, 255), bold=True, anchor="mm")
    c.text((292, 38), "CORNER", 52, (0, 0, 0), bold=True)
    c.text((292, 98), "MARKET", 52, (0, 0, 0), bold=True)
    d.rectangle(c.xy(292, 168, 556, 200), fill=(30, 80, 200))     # the blue bar
    c.text((292, 214), "open every day 7 - 22", 24, (0, 0, 0))
    return c.result()


def line_art() -> np.ndarray:
    c = Canvas(WIDTH, 360)
    d = c.draw
    # Concentric rings of 1, 2 and 3 dots.
    for i, r in enumerate(range(20, 170, 15)):
        d.ellipse(c.xy(180 - r, 180 - r, 180 + r, 180 + r), outline=(0, 0, 0),
                  width=(1 + i % 3) * c.S)
    # A fan of hairlines, one dot wide.
    for k in range(24):
        angle = np.pi / 2 * k / 23
        d.line(c.xy(376, 350, 376 + 190 * np.cos(angle), 350 - 190 * np.sin(angle)),
               fill=(0, 0, 0), width=c.S)
    # A five-pointed star, outlined in 3 dots, and a grid of 1-dot lines 6 dots apart.
    star = []
    for k in range(10):
        radius = 70 if k % 2 == 0 else 28
        angle = -np.pi / 2 + np.pi * k / 5
        star += c.xy(480 + radius * np.cos(angle), 84 + radius * np.sin(angle))
    d.polygon(star, outline=(0, 0, 0), width=3 * c.S)
    for x in range(380, 568, 6):
        d.line(c.xy(x, 176, x, 236), fill=(0, 0, 0), width=c.S)
    d.rectangle(c.xy(376, 172, 570, 240), outline=(0, 0, 0), width=4 * c.S)
    return c.result()


def text_page() -> np.ndarray:
    c = Canvas(WIDTH, 320)
    y = 8
    for size, bold in ((34, True), (24, False), (18, True), (14, False), (11, False),
                       (9, False)):
        c.text((10, y), f"{size} px: Thank you, receipt 0815 total 12.50", size,
               (0, 0, 0), bold)
        y += int(size * 1.35) + 6
    c.draw.rectangle(c.xy(0, y, WIDTH, y + 40), fill=(0, 0, 0))
    c.text((WIDTH / 2, y + 20), "WHITE ON BLACK 4711", 26, (255, 255, 255), True, "mm")
    y += 50
    c.text((10, y), "grey lettering, 50 % grey", 22, (128, 128, 128), True)
    return c.result()


PATCH = 72              # a patch's side, in dots
PATCH_MARGIN = 12       # the dots at each edge of a patch that no score reads
PATCH_COLOURS = (("red", (230, 40, 40)), ("navy", (20, 30, 90)), ("blue", (30, 80, 200)),
                 ("green", (40, 160, 60)), ("yellow", (250, 210, 40)),
                 ("orange", (240, 130, 30)), ("cyan", (0, 160, 220)))


def patches() -> Tuple[np.ndarray, List[Tuple[str, str, Tuple[int, int, int], int, int]]]:
    """Flat patches, eight to a row: 17 greys (darkness 0, 1/16, ..., 1) and the colours.
    Gives the picture and (kind, label, colour, x, y) of each patch."""
    entries = []
    for k in range(17):
        v = round(255 * (1 - k / 16))
        entries.append(("grey", f"{k}/16", (v, v, v)))
    entries += [("colour", name, rgb) for name, rgb in PATCH_COLOURS]
    rows = (len(entries) + 7) // 8
    picture = np.full((rows * PATCH, WIDTH, 3), 255, np.uint8)
    layout = []
    for i, (kind, label, rgb) in enumerate(entries):
        x, y = (i % 8) * PATCH, (i // 8) * PATCH
        picture[y:y + PATCH, x:x + PATCH] = rgb
        layout.append((kind, label, rgb, x, y))
    return picture, layout


def make_pictures() -> Tuple[List[Picture], list]:
    pictures = []
    for name in PHOTOS + SAMPLE_LOGOS:
        source = getattr(skimage.data, name)()
        group = "photo" if name in PHOTOS else "logo"
        pictures.append(Picture(name, group, to_width(to_rgb(source)),
                                f"skimage.data.{name}(), {source.shape[1]} x {source.shape[0]}"))
    pictures.append(Picture("shop", "logo", shop_logo(), "drawn here"))
    pictures.append(Picture("line art", "logo", line_art(), "drawn here"))
    pictures.append(Picture("text", "logo", text_page(), "drawn here"))
    picture, layout = patches()
    pictures.append(Picture("patches", "patches", picture, "drawn here"))
    return pictures, layout


def write_sources(picture: Picture, directory: str) -> None:
    """The same pixels in each tool's file form: BMP (24-bit), PPM, PGM, raw RGBA."""
    os.makedirs(directory, exist_ok=True)
    base = os.path.join(directory, re.sub(r"[^a-z0-9]+", "-", picture.name.lower()))
    image = Image.fromarray(picture.rgb, "RGB")
    picture.paths = {"bmp": base + ".bmp", "ppm": base + ".ppm", "png": base + ".png",
                     "rgba": base + ".rgba"}
    image.save(picture.paths["bmp"])
    image.save(picture.paths["ppm"])
    image.save(picture.paths["png"])
    with open(picture.paths["rgba"], "wb") as f:
        f.write(np.asarray(image.convert("RGBA")).tobytes())


# --- Results -----------------------------------------------------------------------------

def inks_of(image: Image.Image) -> np.ndarray:
    """A result as the index of its ink at each dot; every dot must be one of the inks."""
    rgb = np.asarray(image.convert("RGB")).astype(np.int32)
    distance = ((rgb[:, :, None, :] - INKS[None, None, :, :].astype(np.int32)) ** 2).sum(3)
    index = distance.argmin(2).astype(np.uint8)
    if distance.min(2).max() != 0:
        raise RuntimeError("a result holds colours other than white, black and red")
    return index


def run(command: Sequence[str], **kwargs) -> subprocess.CompletedProcess:
    result = subprocess.run(list(command), capture_output=True, **kwargs)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}): "
                           f"{result.stderr.decode(errors='replace').strip()}")
    return result


def median_ms(samples: Sequence[float]) -> float:
    return statistics.median(samples) * 1e3


def timed_ms(call: Callable[[], object], repeat: int, budget: float = 20.0) -> float:
    """Median time of a call in ms, after one call that is not counted; a slow call is
    repeated fewer times, within about ``budget`` seconds (at least once)."""
    start = time.perf_counter()
    call()
    first = time.perf_counter() - start
    if first > 0:
        repeat = max(1, min(repeat, int(budget / first)))
    return median_ms(timeit.repeat(call, number=1, repeat=repeat))


def process_seconds(command: Sequence[str], repeat: int, stdout=subprocess.DEVNULL) -> float:
    """Median wall time of a whole process, after one run that is not counted."""
    samples = []
    for i in range(repeat + 1):
        start = time.perf_counter()
        subprocess.run(list(command), stdout=stdout, stderr=subprocess.DEVNULL, check=True)
        if i:
            samples.append(time.perf_counter() - start)
    return statistics.median(samples)


@dataclass
class Tool:
    tool: str                       # "ours", "Pillow", ...
    method: str                     # what it is called with
    colours: int                    # 1: black; 2: black and red
    convert: Callable[[Picture, str], np.ndarray]     # (picture, out path) -> inks
    timing: Optional[Callable[[Dict, int], float]] = None   # (time sources, repeat) -> ms
    results: Dict[str, np.ndarray] = field(default_factory=dict)
    ms: Dict[Tuple[int, int], float] = field(default_factory=dict)

    @property
    def label(self) -> str:
        return f"{self.tool} {self.method}"

    @property
    def slug(self) -> str:
        return re.sub(r"[^a-z0-9]+", "-", f"{self.tool}-{self.method}-{self.colours}".lower())


# --- Our library ---------------------------------------------------------------------------

def our_tools(logoimg: str, python_dir: str, probe: Picture) -> Tuple[List[Tool], List[str]]:
    sys.path.insert(0, python_dir)
    import dedovezir
    from dedovezir import _vocabulary
    names = [name for _, name in sorted(_vocabulary.HALFTONE_NAMES.items())]
    help_text = run([logoimg, "logo", "--help"]).stdout.decode()
    for name in names:
        if not re.search(rf"\b{re.escape(name)}\b", help_text):
            log(f"warning: method {name} of the library's table is not named in "
                f"{logoimg} logo --help")

    def converter(method: str, colours: int, extra: Sequence[str] = ()):
        def convert(picture: Picture, out: str) -> np.ndarray:
            command = [logoimg, "logo", "--width", str(picture.width), "--halftone", method,
                       *extra]
            if colours == 2:
                command += ["--colors", "black,red"]
            run(command + [picture.paths["bmp"], out])
            with Image.open(out) as image:
                return inks_of(image)
        return convert

    def timer(method: str, colours: int, **options):
        cols = ["black", "red"] if colours == 2 else ["black"]

        def timing(sources: Dict, repeat: int) -> float:
            data = sources["bmp-bytes"]
            return timed_ms(lambda: dedovezir.logo(data, halftone=method, colors=cols,
                                                   **options), repeat)
        return timing

    tools, one_colour_only = [], []
    for name in names:
        tools.append(Tool("ours", name, 1, converter(name, 1), timer(name, 1)))
        probe_out = os.path.join(os.path.dirname(probe.paths["bmp"]), "probe.bmp")
        command = [logoimg, "logo", "--halftone", name, "--colors", "black,red",
                   probe.paths["bmp"], probe_out]
        if subprocess.run(command, capture_output=True).returncode == 0:
            tools.append(Tool("ours", name, 2, converter(name, 2), timer(name, 2)))
        else:
            one_colour_only.append(name)
    # The best methods in linear light too, where the build's logoimg has the gamma setting:
    # the tone that the dL* and Delta E scores see.
    if re.search(r"--gamma\b", help_text):
        with open(probe.paths["bmp"], "rb") as f:
            probe_bytes = f.read()
        for name in (n for n in LINEAR_LIGHT_METHODS if n in names):
            for colours in (1, 2):
                if colours == 2 and name in one_colour_only:
                    continue
                try:
                    dedovezir.logo(probe_bytes, halftone=name, gamma=LINEAR_LIGHT_GAMMA)
                    linear_timer = timer(name, colours, gamma=LINEAR_LIGHT_GAMMA)
                except TypeError:   # a Python module without the gamma setting
                    linear_timer = None
                tools.append(Tool("ours", f"{name} --gamma {LINEAR_LIGHT_GAMMA}", colours,
                                  converter(name, colours, ["--gamma", str(LINEAR_LIGHT_GAMMA)]),
                                  linear_timer))
    else:
        log(f"note: {logoimg} logo has no --gamma: no linear-light rows")
    return tools, one_colour_only


def module_agrees(logoimg: str, python_dir: str, sources: Dict, methods: List[str],
                  work: str) -> List[str]:
    """The methods whose Python module output differs from logoimg's on the timing source."""
    sys.path.insert(0, python_dir)
    import dedovezir
    differ = []
    for method in methods:
        out = os.path.join(work, "agree.bmp")
        run([logoimg, "logo", "--halftone", method, sources["bmp"], out])
        with open(out, "rb") as f:
            if f.read() != dedovezir.logo(sources["bmp-bytes"], halftone=method).bmp:
                differ.append(method)
    return differ


# --- Peers -------------------------------------------------------------------------------

PILLOW_INKS = Image.new("P", (1, 1))
PILLOW_INKS.putpalette([255, 255, 255, 255, 0, 0, 0, 0, 0] + [0, 0, 0] * 253)


def pillow_tools() -> List[Tool]:
    fs = Image.Dither.FLOYDSTEINBERG

    def one(picture: Picture, out: str) -> np.ndarray:
        result = Image.fromarray(picture.rgb, "RGB").convert("1")
        result.save(out)
        return inks_of(result)

    def two(picture: Picture, out: str) -> np.ndarray:
        result = Image.fromarray(picture.rgb, "RGB").quantize(palette=PILLOW_INKS, dither=fs)
        result.save(out)
        return inks_of(result)

    def time_one(sources: Dict, repeat: int) -> float:
        image = sources["pil"]
        return timed_ms(lambda: image.convert("1"), repeat)

    def time_two(sources: Dict, repeat: int) -> float:
        image = sources["pil"]
        return timed_ms(lambda: image.quantize(palette=PILLOW_INKS, dither=fs), repeat)

    return [Tool("Pillow", "convert('1')", 1, one, time_one),
            Tool("Pillow", "quantize(white, red, black), Floyd-Steinberg", 2, two, time_two)]


def imagemagick_tools() -> List[Tool]:
    def tool(method: str, options: List[str]) -> Tool:
        def convert(picture: Picture, out: str) -> np.ndarray:
            run([IMAGEMAGICK, picture.paths["ppm"], *options, "pbm:" + out])
            with Image.open(out) as image:
                return inks_of(image)

        def timing(sources: Dict, repeat: int) -> float:
            work = sources["mpc"]
            operator = process_seconds([IMAGEMAGICK, work, *options, "null:"], repeat)
            nothing = process_seconds([IMAGEMAGICK, work, "null:"], repeat)
            return (operator - nothing) * 1e3
        return Tool("ImageMagick", method, 1, convert, timing)

    return [tool("-dither FloydSteinberg -monochrome", ["-dither", "FloydSteinberg", "-monochrome"]),
            tool("-colorspace Gray -ordered-dither o8x8",
                 ["-colorspace", "Gray", "-ordered-dither", "o8x8"])]


def netpbm_tools() -> List[Tool]:
    def tool(option: str) -> Tool:
        ditherbw = ["pamditherbw", option, "-randomseed=1"]

        def convert(picture: Picture, out: str) -> np.ndarray:
            grey = run(["ppmtopgm", picture.paths["ppm"]]).stdout
            bw = run(ditherbw, input=grey).stdout
            with open(out, "wb") as f:
                f.write(run(["pamtopnm"], input=bw).stdout)
            with Image.open(out) as image:
                return inks_of(image)

        def timing(sources: Dict, repeat: int) -> float:
            grey = process_seconds(["ppmtopgm", sources["ppm"]], repeat)
            dither = process_seconds(ditherbw + [sources["pgm"]], repeat)
            start = process_seconds(["pamfile", sources["ppm"]], repeat)
            return (grey + dither - 2 * start) * 1e3
        return Tool("Netpbm", f"ppmtopgm | pamditherbw {option}", 1, convert, timing)

    return [tool("-fs"), tool("-atkinson"), tool("-dither8")]


class CanvasDither:
    """canvas-dither's methods, all pictures in one Node run and all timings in another."""

    METHODS = (("bayer", "bayer(image, 128)"), ("floydsteinberg", "floydsteinberg(image)"),
               ("atkinson", "atkinson(image)"))

    def __init__(self, node_dir: str, script: str, work: str) -> None:
        self.node_dir, self.script, self.work = node_dir, script, work
        self.version = "?"
        self.outputs: Dict[Tuple[str, str], str] = {}
        self.times: Dict[str, List[float]] = {}

    def node(self, jobs: Dict) -> Dict:
        path = os.path.join(self.work, "canvas-dither-jobs.json")
        with open(path, "w") as f:
            json.dump(jobs, f)
        reply = json.loads(run(["node", self.script, self.node_dir, path]).stdout)
        self.version = reply["version"]
        return reply

    def convert_all(self, pictures: List[Picture]) -> None:
        runs = []
        for picture in pictures:
            for method, _ in self.METHODS:
                out = os.path.join(self.work, f"canvas-{method}-{os.path.basename(picture.paths['rgba'])}")
                self.outputs[(picture.name, method)] = out
                runs.append({"in": picture.paths["rgba"], "width": picture.width,
                             "height": picture.height, "method": method, "out": out})
        self.node({"runs": runs})

    def time_all(self, time_sources: Dict, repeats: Dict) -> None:
        times = []
        for size, sources in time_sources.items():
            for method, _ in self.METHODS:
                times.append({"name": f"{method} {size[0]}x{size[1]}", "in": sources["rgba"],
                              "width": size[0], "height": size[1], "method": method,
                              "repeat": repeats[size]})
        self.times = self.node({"times": times})["times"]

    def tools(self) -> List[Tool]:
        def tool(method: str, call: str) -> Tool:
            def convert(picture: Picture, out: str) -> np.ndarray:
                with open(self.outputs[(picture.name, method)], "rb") as f:
                    rgba = np.frombuffer(f.read(), np.uint8).reshape(picture.height, picture.width, 4)
                result = Image.fromarray(np.ascontiguousarray(rgba[:, :, :3]), "RGB")
                result.save(out)
                return inks_of(result)

            def timing(sources: Dict, repeat: int) -> float:
                size = sources["size"]
                return statistics.median(self.times[f"{method} {size[0]}x{size[1]}"])
            return Tool("canvas-dither", call, 1, convert, timing)
        return [tool(m, c) for m, c in self.METHODS]


# --- Scores ------------------------------------------------------------------------------

def blur(a: np.ndarray) -> np.ndarray:
    if a.ndim == 3:
        return np.stack([ndimage.gaussian_filter(a[:, :, i], SIGMA, mode="reflect")
                         for i in range(a.shape[2])], axis=2)
    return ndimage.gaussian_filter(a, SIGMA, mode="reflect")


def linear(rgb8: np.ndarray) -> np.ndarray:
    c = rgb8.astype(np.float64) / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def lightness(y: np.ndarray) -> np.ndarray:
    e = (6 / 29) ** 3
    f = np.where(y > e, np.cbrt(np.maximum(y, e)), y / (3 * (6 / 29) ** 2) + 4 / 29)
    return 116 * f - 16


XYZ = np.array([[0.4124, 0.3576, 0.1805], [0.2126, 0.7152, 0.0722], [0.0193, 0.1192, 0.9505]])
D65 = np.array([0.95047, 1.0, 1.08883])


def lab(linear_rgb: np.ndarray) -> np.ndarray:
    xyz = linear_rgb @ XYZ.T / D65
    e = (6 / 29) ** 3
    f = np.where(xyz > e, np.cbrt(np.maximum(xyz, e)), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]),
                     200 * (f[..., 1] - f[..., 2])], axis=-1)


def darkness(rgb8: np.ndarray, weights: np.ndarray = LUMA) -> np.ndarray:
    return 1.0 - (rgb8.astype(np.float64) / 255.0) @ weights


def psnr(result: np.ndarray, source: np.ndarray, weights: np.ndarray = LUMA) -> float:
    mse = float(np.mean((blur(darkness(INKS[result], weights))
                         - blur(darkness(source, weights))) ** 2))
    return float("inf") if mse == 0 else 10 * np.log10(1.0 / mse)


def luma_gap(pictures: List["Picture"], weights: np.ndarray) -> float:
    """Mean |luma - sRGB-encoded luminance| over every pixel of the pictures (0 .. 1)."""
    rgb = np.concatenate([p.rgb.reshape(-1, 3) for p in pictures])
    y = linear(rgb) @ LINEAR_Y
    grey = np.where(y <= 0.0031308, 12.92 * y, 1.055 * np.power(y, 1 / 2.4) - 0.055)
    return float(np.mean(np.abs(rgb.astype(np.float64) / 255.0 @ weights - grey)))


def mean_dl(result: np.ndarray, source: np.ndarray) -> float:
    ours = lightness(blur(linear(INKS[result]) @ LINEAR_Y))
    theirs = lightness(blur(linear(source) @ LINEAR_Y))
    return float(np.mean(np.abs(ours - theirs)))


def mean_de(result: np.ndarray, source: np.ndarray) -> float:
    return float(np.mean(np.linalg.norm(lab(blur(linear(INKS[result])))
                                        - lab(blur(linear(source))), axis=-1)))


def patch_scores(result: np.ndarray, layout) -> Dict[str, List[float]]:
    """Per patch, over its inner part: |ink cover - darkness| (one colour), |dL*| of the mean
    reflectance against the patch's L*, and Delta E of the mean colour."""
    scores: Dict[str, List[float]] = {"grey cover": [], "colour cover": [],
                                      "colour cover 601": [], "grey dL": [], "grey dE": [],
                                      "colour dE": []}
    m = PATCH_MARGIN
    for kind, _, rgb, x, y in layout:
        inner = result[y + m:y + PATCH - m, x + m:x + PATCH - m]
        source = np.array([[rgb]], np.uint8)
        cover = float(np.mean(inner == BLACK))
        shown = linear(INKS[inner]).reshape(-1, 3).mean(0)
        wanted = linear(source)[0, 0]
        if np.all(np.isin(inner, (WHITE, BLACK))):
            scores[f"{kind} cover"].append(abs(cover - float(darkness(source)[0, 0])))
            if kind == "colour":
                scores["colour cover 601"].append(
                    abs(cover - float(darkness(source, LUMA_601)[0, 0])))
        if kind == "grey":
            scores["grey dL"].append(abs(float(lightness(shown @ LINEAR_Y))
                                         - float(lightness(wanted @ LINEAR_Y))))
        scores[f"{kind} dE"].append(float(np.linalg.norm(lab(shown) - lab(wanted))))
    return scores


# --- Report ------------------------------------------------------------------------------

def dpkg_version(package: str) -> str:
    result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                            capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 and result.stdout else "?"


def imagemagick_version() -> str:
    words = re.search(r"ImageMagick (\S+ \S+)", run([IMAGEMAGICK, "-version"]).stdout.decode())
    return words.group(1) if words else "?"


def netpbm_version() -> str:
    said = subprocess.run(["ppmtopgm", "--version"], capture_output=True, text=True)
    words = re.search(r"Netpbm Version: Netpbm (\S+)", said.stdout + said.stderr)
    return words.group(1) if words else "?"


def cell(words: str) -> str:
    """Words for a Markdown table cell, its bars escaped."""
    return words.replace("|", "\\|")


def machine() -> str:
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        memory = int(f.readline().split()[1]) / 1048576
    try:
        with open("/etc/debian_version") as f:
            debian = "Debian " + f.read().strip()
    except OSError:
        debian = "not Debian"
    load = " ".join(open("/proc/loadavg").read().split()[:3])
    return (f"CPU \"{model}\" (/proc/cpuinfo), {os.cpu_count()} cores, {memory:.1f} GiB "
            f"memory, {debian}; load average {load} at the start")


def revision(root: str) -> str:
    head = run(["git", "-C", root, "rev-parse", "--short", "HEAD"]).stdout.decode().strip()
    changed = run(["git", "-C", root, "status", "--porcelain", "--", "src", "include",
                   "tools", "bindings", "cmake", "CMakeLists.txt"]).stdout.decode().strip()
    return head + (" with uncommitted changes to the library's sources" if changed else "")


def fmt(value: Optional[float], digits: int = 1) -> str:
    if value is None:
        return "-"
    if value == float("inf"):
        return "inf"
    return f"{value:.{digits}f}"


def ms_cell(value: Optional[float]) -> str:
    if value is None:
        return "-"
    return f"{value:.2f}" if value < 10 else (f"{value:.1f}" if value < 100 else f"{value:.0f}")


def mean(values: List[float]) -> Optional[float]:
    return statistics.fmean(values) if values else None


def report(tools: List[Tool], pictures: List[Picture], layout, versions: Dict[str, str],
           notes: Dict[str, str], quick: bool, repeats: Dict) -> str:
    out: List[str] = []
    say = out.append
    photos = [p for p in pictures if p.group == "photo"]
    logos = [p for p in pictures if p.group == "logo"]
    patch_picture = next(p for p in pictures if p.group == "patches")
    small, big = TIME_SIZES
    size_label = lambda s: f"{s[0]} x {s[1]}"

    now = datetime.datetime.now(datetime.timezone.utc)
    say(f"Run {now:%Y-%m-%d %H:%M} UTC"
        f"{' (--quick: fewer timing runs)' if quick else ''}; {machine()}.")
    say("")
    say("Versions: " + "; ".join(f"{k} {v}" for k, v in versions.items()) + ".")
    say("")
    say(f"Pictures, all {WIDTH} dots across: photos {', '.join(p.name for p in photos)} and "
        f"logos {', '.join(p.name for p in logos)} (scikit-image's `skimage.data`, resized "
        f"once with Pillow's Lanczos filter, transparency over white; shop, line art and text "
        f"drawn here at four times the size and averaged down), and {len(layout)} flat "
        f"patches ({sum(1 for e in layout if e[0] == 'grey')} greys, darkness 0 to 1 in "
        f"sixteenths, and {', '.join(n for n, _ in PATCH_COLOURS)}). Every tool reads the "
        f"same 24-bit pixels.")
    say("")

    one = [t for t in tools if t.colours == 1]
    two = [t for t in tools if t.colours == 2]

    def patch(t: Tool) -> Dict[str, List[float]]:
        return patch_scores(t.results[patch_picture.name], layout)

    say("### One print colour (black)")
    say("")
    say("PSNR and the colour patches' cover error by darkness of both weightings, Rec. 709 "
        "and Rec. 601 (greys are alike in both): higher PSNR is better; the others: lower is "
        "better.")
    say("")
    say("| tool | method | PSNR photos (dB), 709 | PSNR logos (dB), 709 | PSNR photos, 601 | "
        "PSNR logos, 601 | grey patches: cover error mean / worst | colour patches: cover "
        "error mean / worst, 709 | the same, 601 | mean \\|dL\\*\\| photos | "
        f"mean \\|dL\\*\\| logos | \\|dL\\*\\| grey patches mean | ms {size_label(small)} | "
        f"ms {size_label(big)} |")
    say("|---|---|" + "---:|" * 12)
    for t in one:
        s = patch(t)
        cells = [
            fmt(mean([psnr(t.results[p.name], p.rgb) for p in photos]), 2),
            fmt(mean([psnr(t.results[p.name], p.rgb) for p in logos]), 2),
            fmt(mean([psnr(t.results[p.name], p.rgb, LUMA_601) for p in photos]), 2),
            fmt(mean([psnr(t.results[p.name], p.rgb, LUMA_601) for p in logos]), 2),
            f"{fmt(mean(s['grey cover']), 3)} / {fmt(max(s['grey cover']), 3)}",
            f"{fmt(mean(s['colour cover']), 3)} / {fmt(max(s['colour cover']), 3)}",
            f"{fmt(mean(s['colour cover 601']), 3)} / {fmt(max(s['colour cover 601']), 3)}",
            fmt(mean([mean_dl(t.results[p.name], p.rgb) for p in photos]), 2),
            fmt(mean([mean_dl(t.results[p.name], p.rgb) for p in logos]), 2),
            fmt(mean(s["grey dL"]), 2),
            ms_cell(t.ms.get(small)), ms_cell(t.ms.get(big)),
        ]
        say(f"| {t.tool} | `{cell(t.method)}` | " + " | ".join(cells) + " |")
    say("")
    for label, weights in (("Rec. 709", LUMA), ("Rec. 601", LUMA_601)):
        say(f"PSNR in dB per picture (one colour; {label} weights):")
        say("")
        say("| tool | method | " + " | ".join(p.name for p in photos + logos) + " |")
        say("|---|---|" + "---:|" * (len(photos) + len(logos)))
        for t in one:
            say(f"| {t.tool} | `{cell(t.method)}` | " + " | ".join(
                fmt(psnr(t.results[p.name], p.rgb, weights), 2) for p in photos + logos) + " |")
        say("")
    say("Luma of the sRGB code values against the grey of the same luminance (the grey that "
        "looks as light: sRGB-encoded Y), mean |difference| of full scale over every pixel: "
        + "; ".join(f"{group} {luma_gap(group_pixels, LUMA):.4f} by the Rec. 709 weights, "
                    f"{luma_gap(group_pixels, LUMA_601):.4f} by the Rec. 601 ones"
                    for group, group_pixels in (("photos", photos), ("logos", logos)))
        + ".")
    say("")

    say("### Two print colours (black and red)")
    say("")
    say("Mean CIE76 Delta E of the low-passed views; lower is better. The best one-colour "
        "result of each tool is shown below them for reference (black ink only).")
    say("")
    say("| tool | method | Delta E photos | Delta E logos | Delta E grey patches | "
        f"Delta E colour patches | ms {size_label(small)} | ms {size_label(big)} |")
    say("|---|---|" + "---:|" * 6)

    def de_row(t: Tool) -> str:
        s = patch(t)
        cells = [fmt(mean([mean_de(t.results[p.name], p.rgb) for p in photos]), 2),
                 fmt(mean([mean_de(t.results[p.name], p.rgb) for p in logos]), 2),
                 fmt(mean(s["grey dE"]), 2), fmt(mean(s["colour dE"]), 2),
                 ms_cell(t.ms.get(small)), ms_cell(t.ms.get(big))]
        return f"| {t.tool} | `{cell(t.method)}`{' (one colour)' if t.colours == 1 else ''} | " + \
            " | ".join(cells) + " |"
    for t in two:
        say(de_row(t))
    best: Dict[str, Tool] = {}
    for t in one:
        score = mean([mean_de(t.results[p.name], p.rgb) for p in photos + logos])
        if t.tool not in best or score < best[t.tool][0]:
            best[t.tool] = (score, t)
    for _, t in best.values():
        say(de_row(t))
    say("")
    say("Delta E per picture (two colours):")
    say("")
    say("| tool | method | " + " | ".join(p.name for p in photos + logos) + " |")
    say("|---|---|" + "---:|" * (len(photos) + len(logos)))
    for t in two:
        say(f"| {t.tool} | `{cell(t.method)}` | " + " | ".join(
            fmt(mean_de(t.results[p.name], p.rgb), 2) for p in photos + logos) + " |")
    say("")

    say("### How it is scored and timed")
    say("")
    for line in notes.values():
        say(f"- {line}")
    say(f"- Timing runs: {repeats[small]} at {size_label(small)} and {repeats[big]} at "
        f"{size_label(big)} (processes: {repeats['process small']} and "
        f"{repeats['process big']}); the median is shown, on the scaled `astronaut` picture.")
    return "\n".join(out) + "\n"


# --- Main --------------------------------------------------------------------------------

def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--logoimg", required=True)
    parser.add_argument("--python-dir", required=True)
    parser.add_argument("--node-dir", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--revision-label", help="our revision in words (default: the "
                        "working tree's HEAD, and whether the library's sources have edits)")
    args = parser.parse_args()

    out_dir = os.path.abspath(args.out)
    work = os.path.join(out_dir, "work")
    shown = os.path.join(out_dir, "pictures")
    os.makedirs(work, exist_ok=True)
    os.makedirs(shown, exist_ok=True)

    log("drawing and resizing the pictures")
    pictures, layout = make_pictures()
    for picture in pictures:
        write_sources(picture, os.path.join(work, "sources"))
        os.makedirs(os.path.join(shown, picture.name.replace(" ", "-")), exist_ok=True)
        Image.fromarray(picture.rgb).save(os.path.join(shown, picture.name.replace(" ", "-"),
                                                       "source.png"))

    ours, one_colour_only = our_tools(args.logoimg, args.python_dir, pictures[-1])
    canvas = CanvasDither(args.node_dir, os.path.join(os.path.dirname(__file__),
                                                      "canvas_dither.mjs"), work)
    tools = ours + pillow_tools() + imagemagick_tools() + netpbm_tools() + canvas.tools()
    log("methods of ours:", ", ".join(sorted({t.method for t in ours})),
        f"(one colour only: {', '.join(one_colour_only) or 'none'})")

    canvas.convert_all(pictures)
    for t in tools:
        log("converting with", t.label, f"({t.colours} colour{'s' if t.colours == 2 else ''})")
        for picture in pictures:
            out = os.path.join(shown, picture.name.replace(" ", "-"), t.slug + ".png")
            suffix = ".pbm" if t.tool in ("ImageMagick", "Netpbm") else ".bmp"
            raw = os.path.join(work, t.slug + suffix) if t.tool in ("ours", "ImageMagick",
                                                                    "Netpbm") else out
            t.results[picture.name] = t.convert(picture, raw)
            if raw != out:
                Image.fromarray(INKS[t.results[picture.name]]).save(out)

    # Timing: the astronaut scaled to each size, in each tool's form.
    log("timing")
    astronaut = to_rgb(skimage.data.astronaut())
    time_sources: Dict = {}
    for w, h in TIME_SIZES:
        image = astronaut.resize((w, h), Image.LANCZOS)
        picture = Picture(f"time {w}x{h}", "time", np.asarray(image))
        write_sources(picture, os.path.join(work, "time"))
        base = os.path.splitext(picture.paths["ppm"])[0]
        run(["sh", "-c", 'ppmtopgm "$1" > "$2"', "sh", picture.paths["ppm"], base + ".pgm"])
        run([IMAGEMAGICK, picture.paths["ppm"], base + ".mpc"])
        with open(picture.paths["bmp"], "rb") as f:
            bmp_bytes = f.read()
        time_sources[(w, h)] = {"size": (w, h), "pil": image, "bmp": picture.paths["bmp"],
                                "bmp-bytes": bmp_bytes, "ppm": picture.paths["ppm"],
                                "pgm": base + ".pgm", "mpc": base + ".mpc",
                                "rgba": picture.paths["rgba"]}
    small, big = TIME_SIZES
    repeats = {small: 5 if args.quick else 30, big: 1 if args.quick else 5,
               "process small": 3 if args.quick else 10, "process big": 1 if args.quick else 3}
    canvas.time_all(time_sources, {small: repeats[small], big: repeats[big]})
    for t in tools:
        for size in TIME_SIZES:
            if t.timing is None:
                continue
            process = t.tool in ("ImageMagick", "Netpbm")
            n = repeats[("process small" if size == small else "process big") if process else size]
            log(f"timing {t.label} ({t.colours}) at {size[0]}x{size[1]}")
            t.ms[size] = t.timing(time_sources[size], n)
    differ = module_agrees(args.logoimg, args.python_dir, time_sources[small],
                           [t.method for t in ours if t.colours == 1 and " " not in t.method], work)

    import dedovezir
    versions = {
        "ours (DEDOVEZIR)": f"git {args.revision_label or revision(args.root)}, logoimg and the Python module "
                            f"{dedovezir.__version__} of that tree",
        "Pillow": f"{PIL.__version__} (python3-pil {dpkg_version('python3-pil')})",
        "ImageMagick": f"{imagemagick_version()} (imagemagick {dpkg_version('imagemagick')})",
        "Netpbm": f"{netpbm_version()} (netpbm {dpkg_version('netpbm')})",
        "canvas-dither": f"{canvas.version} (npm, under Node "
                         f"{run(['node', '--version']).stdout.decode().strip()})",
        "scikit-image": f"{skimage.__version__} (python3-skimage {dpkg_version('python3-skimage')})",
        "NumPy": np.__version__,
        "SciPy": scipy.__version__,
    }
    notes = {
        "darkness": "Darkness = 1 - luma of the sRGB code values / 255, by two weightings "
                    "for every tool alike: 0.2126 R + 0.7152 G + 0.0722 B (the weights of "
                    "sRGB's Rec. 709 primaries, ImageMagick's grey) and 0.299 R + 0.587 G + "
                    "0.114 B (Rec. 601, the weights Pillow, canvas-dither, Netpbm's ppmtopgm "
                    "and our tone-keeping methods make grey by). A result's dot has the "
                    "darkness of its ink: white 0, black 1.",
        "psnr": f"PSNR = 10 log10(1 / MSE) of the result's darkness against the source's, both "
                f"low-passed by the same Gaussian (sigma {SIGMA} dots, scipy.ndimage, edges "
                f"mirrored); per picture, then the mean over the photos and over the logos.",
        "cover": f"Cover error: |ink cover - darkness| over each patch's inner "
                 f"{PATCH - 2 * PATCH_MARGIN} x {PATCH - 2 * PATCH_MARGIN} dots (the "
                 f"{PATCH_MARGIN} dots at each edge left out); mean and worst over the greys "
                 f"and over the colours.",
        "lightness": f"dL\\*: linear light. The result's reflectance (paper 1, black ink 0) "
                     f"and the source's relative luminance Y (sRGB decoded, "
                     f"0.2126 R + 0.7152 G + 0.0722 B) low-passed (sigma {SIGMA}) and turned "
                     f"into CIE L\\*; the mean |dL\\*| over each picture, and for the grey "
                     f"patches the L\\* of the inner part's mean reflectance.",
        "delta e": f"Delta E: CIE76 between the result and the source in CIELAB (D65), each "
                   f"decoded to linear sRGB and low-passed (sigma {SIGMA}) channel by channel; "
                   f"the inks are nominal sRGB colours: paper white (255, 255, 255), red "
                   f"(255, 0, 0), black (0, 0, 0). Patches: the Delta E of the inner part's "
                   f"mean colour.",
        "ours": "ours: `logoimg logo --width 576 --halftone NAME` with `--colors black,red` "
                "for two colours, on the 24-bit BMP, for every method of the library's table"
                " (and floyd-steinberg and dbs with `--gamma 220`, timed with `gamma=220`)"
                + (f" (one colour only: {', '.join(one_colour_only)})" if one_colour_only
                   else "") + "; timed in process through the Python module "
                "(`dedovezir.logo(bmp_bytes, halftone=NAME, colors=...)`: the BMP file's bytes "
                "in memory in, the logo BMP's bytes out; one call not counted first, and a "
                "call of more than a few seconds repeated fewer times), whose "
                "output is logoimg's byte for byte"
                + (f" except for {', '.join(differ)} (**differs**)" if differ else "") + ".",
        "pillow": "Pillow: `Image.convert('1')` (Floyd-Steinberg) and "
                  "`Image.quantize(palette=white, red, black, dither=FLOYDSTEINBERG)` on the "
                  "RGB image in memory, timed with timeit.",
        "imagemagick": f"ImageMagick: `{os.path.basename(IMAGEMAGICK)} SRC.ppm OPTIONS pbm:DST` "
                       f"(the ordered dither after a conversion to grey, without which it "
                       f"dithers each channel); timed as whole processes on the source in "
                       f"ImageMagick's memory-mapped MPC form, written to null:, less the "
                       f"same process with no operator (start-up and reading); its default "
                       f"threads.",
        "netpbm": "Netpbm: `ppmtopgm SRC.ppm | pamditherbw -X -randomseed=1 | pamtopnm`; "
                  "timed as whole processes: ppmtopgm on the PPM plus pamditherbw on the PGM "
                  "(outputs to /dev/null), less twice a `pamfile` run (a Netpbm program's "
                  "start and header read).",
        "canvas-dither": "canvas-dither: its methods on an ImageData-like object "
                         "(`{ width, height, data }`, RGBA Uint8ClampedArray) under Node, "
                         "bayer with threshold 128; timed with performance.now() around each "
                         "call on a fresh copy of the pixels, after one warm-up call.",
    }
    text = report(tools, pictures, layout, versions, notes, args.quick, repeats)
    with open(os.path.join(out_dir, "results.md"), "w") as f:
        f.write(text)
    sys.stdout.write(text)
    log(f"written to {os.path.join(out_dir, 'results.md')}; pictures in {shown}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
