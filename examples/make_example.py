#!/usr/bin/env python3
"""Draws the bundled example picture: a small logo-like image with gradients, colour areas and
text-like strokes, written as a classic 24-bit bitmap (standard library only)."""
import math
import struct
import sys

W, H = 384, 240


def pixel(x, y):
    # y counts from the top here; rows are written bottom-up below.
    # Background: a soft diagonal gradient.
    t = (x + y) / (W + H)
    r, g, b = int(235 - 60 * t), int(240 - 40 * t), int(250 - 20 * t)
    # A red disc with a shaded rim.
    d = math.hypot(x - 90, y - 110)
    if d < 62:
        k = d / 62
        r, g, b = int(220 - 40 * k), int(30 + 20 * k), int(40 + 10 * k)
    # A blue bar with a horizontal gradient.
    if 175 <= x < 360 and 40 <= y < 80:
        k = (x - 175) / 185
        r, g, b = int(20 + 30 * k), int(60 + 80 * k), int(160 + 90 * k)
    # A green triangle.
    if 200 <= y < 200 + 30 and abs(x - 95) < (y - 200) * 1.6:
        r, g, b = 40, 170, 70
    # Text-like strokes: three "letters" made of thick and thin dark lines.
    def stroke(x0, y0, x1, y1, width):
        vx, vy = x1 - x0, y1 - y0
        L2 = vx * vx + vy * vy
        s = max(0.0, min(1.0, ((x - x0) * vx + (y - y0) * vy) / L2))
        return math.hypot(x - (x0 + s * vx), y - (y0 + s * vy)) < width
    letters = [
        (180, 110, 180, 170, 5), (180, 110, 215, 110, 4), (180, 140, 210, 140, 3),  # F
        (235, 110, 235, 170, 5), (235, 170, 270, 170, 4),                            # L
        (290, 170, 310, 110, 4), (310, 110, 330, 170, 4), (298, 145, 322, 145, 2),   # A
        (345, 110, 345, 170, 1), (352, 110, 352, 170, 1),                            # hairlines
    ]
    for (x0, y0, x1, y1, w) in letters:
        if stroke(x0, y0, x1, y1, w):
            r, g, b = 25, 25, 35
    # A grey ramp along the bottom.
    if y >= 228:
        v = int(255 * x / (W - 1))
        r = g = b = v
    return b, g, r


def main(path):
    stride = (3 * W + 3) & ~3
    rows = bytearray()
    for row in range(H):
        y = H - 1 - row
        line = bytearray()
        for x in range(W):
            line += bytes(pixel(x, y))
        line += bytes(stride - 3 * W)
        rows += line
    header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + rows)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "logo.bmp")
