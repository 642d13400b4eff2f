"""Overlapping conversions on many threads give what each gives alone."""

import concurrent.futures

import numpy as np

import dedovezir
from bitmaps import layout, picture
from conftest import BMPSUITE

JOBS = [
    lambda: dedovezir.logo(layout("rgb24", 160, 120, seed=1), halftone="diffusion").bmp,
    lambda: dedovezir.logo(layout("rle8", 90, 70, seed=2), width=200, height=150,
                           colors="red,black").bmp,
    lambda: dedovezir.logo(np.array(picture(120, 80, 3), np.uint8), halftone="grey").bmp,
    lambda: dedovezir.resize(layout("pal4", 50, 50, seed=4), width=300, height=20).bmp,
    lambda: dedovezir.brightness(layout("rgb565", 100, 90, seed=5), level=5).bmp,
    lambda: dedovezir.extract(layout("pal1", 64, 64, seed=6), width=64, height=64,
                              keys="black", format=2).bmp,
    lambda: dedovezir.logo(BMPSUITE / "g" / "pal8.bmp", width=300).printer("escpos-graphics"),
    lambda: dedovezir.run("QORLogoImgProc", layout("bgra32-masks", 200, 100, seed=7),
                          dict(width=200, height=100, colorCount=1, colors=[0], halftone=1,
                               brightness=2)),
]


def test_overlapping_threads_give_what_each_gives_alone():
    alone = [job() for job in JOBS]
    rounds = 6
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        futures = [(i, pool.submit(job)) for _ in range(rounds) for i, job in enumerate(JOBS)]
        for i, future in futures:
            assert future.result() == alone[i], f"job {i}"
