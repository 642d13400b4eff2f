#!/usr/bin/env python3
"""Writes the fuzz seeds: small bitmaps of every depth and compression the loader reads, and
copies of those and of any further bitmaps behind a parameter prefix for the export targets.

    make_seeds.py RAW_DIR PREFIXED_DIR [MORE_BITMAP_DIRS...]

RAW_DIR receives the bitmaps (for fuzz_loader). PREFIXED_DIR receives every bitmap of RAW_DIR
and of MORE_BITMAP_DIRS behind each of a few parameter prefixes (for fuzz_logo, fuzz_resize,
fuzz_brightness and fuzz_extract; the layout is described in export_fuzz.h).
"""
import os
import struct
import sys

SIZES = [(1, 1), (5, 3), (13, 7), (50, 45)]


def bmp(width, height, bits, compression, table, pixels, info_size=40, clr_used=0):
    info = struct.pack('<IiiHHIIiiII', info_size, width, height, 1, bits, compression,
                       len(pixels), 2835, 2835, clr_used, 0)
    info += bytes(info_size - len(info))
    off_bits = 14 + info_size + len(table)
    head = b'BM' + struct.pack('<IHHI', off_bits + len(pixels), 0, 0, off_bits)
    return head + info + table + pixels


def palette(entries):
    return b''.join(bytes(((37 * i) & 255, (200 - 11 * i) & 255, (90 + 53 * i) & 255, 0))
                    for i in range(entries))


def stride(bits, width):
    return (bits * width + 31) // 32 * 4


def index_rows(bits, width, height):
    rows = b''
    for y in range(height):
        row = bytearray(stride(bits, width))
        for x in range(width):
            value = (x + 3 * y) % (1 << bits)
            bit = x * bits
            row[bit // 8] |= value << (8 - bits - bit % 8)
        rows += bytes(row)
    return rows


def rle8(width, height):
    out = bytearray()
    for y in range(height):
        left = width
        if y == 1 and width > 2:
            out += bytes((0, 2, 1, 0))  # a delta: one column right
            left -= 1
        run = min(left, 3)
        out += bytes((run, y % 256))  # an encoded run
        left -= run
        if left >= 3:
            count = min(left, 5)
            out += bytes((0, count)) + bytes((x * 7) % 256 for x in range(count))
            if count % 2:
                out += b'\0'  # absolute runs end on a word
            left -= count
        if left:
            out += bytes((left, 9))
        out += bytes((0, 0))  # end of line
    return bytes(out + bytes((0, 1)))  # end of bitmap


def rle4(width, height):
    out = bytearray()
    for y in range(height):
        left = width
        run = min(left, 3)
        out += bytes((run, 0x12 + y % 4))
        left -= run
        if left >= 3:
            count = min(left, 6)
            nibbles = [(x * 5) % 16 for x in range(count)] + [0]
            data = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, count, 2))
            out += bytes((0, count)) + data
            if len(data) % 2:
                out += b'\0'
            left -= count
        if left:
            out += bytes((left, 0x34))
        out += bytes((0, 0))
    return bytes(out + bytes((0, 1)))


def direct_rows(bits, width, height, pixel):
    rows = b''
    for y in range(height):
        row = b''.join(pixel(x, y) for x in range(width))
        rows += row + bytes(stride(bits, width) - len(row))
    return rows


def rgb24(x, y):
    return bytes(((x * 29) & 255, (y * 41) & 255, ((x + y) * 13) & 255))


def raw_seeds():
    masks565 = struct.pack('<III', 0xF800, 0x07E0, 0x001F)
    masks32 = struct.pack('<III', 0xFF0000, 0xFF00, 0xFF)
    for w, h in SIZES:
        n = f'{w}x{h}'
        yield f'pal1_{n}', bmp(w, h, 1, 0, palette(2), index_rows(1, w, h))
        yield f'pal4_{n}', bmp(w, h, 4, 0, palette(16), index_rows(4, w, h))
        yield f'pal8_{n}', bmp(w, h, 8, 0, palette(256), index_rows(8, w, h))
        yield f'rle4_{n}', bmp(w, h, 4, 2, palette(16), rle4(w, h))
        yield f'rle8_{n}', bmp(w, h, 8, 1, palette(256), rle8(w, h))
        yield f'rgb16_{n}', bmp(w, h, 16, 0, b'', direct_rows(
            16, w, h, lambda x, y: struct.pack('<H', (x * 1021 + y * 31) & 0x7FFF)))
        yield f'bitfields16_{n}', bmp(w, h, 16, 3, masks565, direct_rows(
            16, w, h, lambda x, y: struct.pack('<H', (x * 2053 + y * 97) & 0xFFFF)))
        yield f'rgb24_{n}', bmp(w, h, 24, 0, b'', direct_rows(24, w, h, rgb24))
        yield f'rgb32_{n}', bmp(w, h, 32, 0, b'', direct_rows(
            32, w, h, lambda x, y: rgb24(x, y) + b'\x7f'))
        yield f'bitfields32_{n}', bmp(w, h, 32, 3, masks32, direct_rows(
            32, w, h, lambda x, y: rgb24(x, y) + b'\0'))
        yield f'topdown24_{n}', bmp(w, -h, 24, 0, b'', direct_rows(24, w, h, rgb24))
        yield f'topdown8_{n}', bmp(w, -h, 8, 0, palette(256), index_rows(8, w, h))
        yield f'v5rgb24_{n}', bmp(w, h, 24, 0, b'', direct_rows(24, w, h, rgb24), 124)
        yield f'v5pal8_{n}', bmp(w, h, 8, 0, palette(20), index_rows(8, w, h), 124, 20)
        yield f'v4bitfields16_{n}', bmp(w, h, 16, 3, b'', direct_rows(
            16, w, h, lambda x, y: struct.pack('<H', (x * 2053 + y * 97) & 0xFFFF)), 108)
    # Headers of 52 and 56 bytes, a 24-bit file with a colour table (converted, not handed
    # on), and a palette file whose table is missing (refused).
    yield 'info52_rgb24', bmp(5, 3, 24, 0, b'', direct_rows(24, 5, 3, rgb24), 52)
    yield 'info56_bitfields32', bmp(5, 3, 32, 3, b'', direct_rows(
        32, 5, 3, lambda x, y: rgb24(x, y) + b'\0'), 56)
    yield 'rgb24_with_table', bmp(5, 3, 24, 0, palette(4), direct_rows(24, 5, 3, rgb24))
    yield 'pal8_no_table', bmp(5, 3, 8, 0, b'', index_rows(8, 5, 3))


def prefix(width, height, count_byte, halftone, brightness, pixel_format, colours):
    # Width and height 1..64 are coded as value - 1; see export_fuzz.h.
    return bytes((width - 1, height - 1, count_byte, 0, 0, 0, 0, halftone, brightness,
                  pixel_format, colours, 0)) + struct.pack('<II', 0x00FF00, 0x808080)


PREFIXES = [
    prefix(16, 16, 0, 0, 2, 0, 0x20),   # one colour, grey levels, level 3, 1-bit extraction
    prefix(5, 3, 1, 1, 0, 1, 0x21),     # two colours, ordered dither, level 1, 8-bit
    prefix(42, 43, 1, 2, 4, 1, 0x50),   # two colours, error diffusion, level 5, key from bytes
    prefix(1, 1, 3, 2, 1, 0, 0x02),     # colorCount INT32_MAX, 1 x 1
]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    raw_dir, prefixed_dir, more = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(raw_dir, exist_ok=True)
    os.makedirs(prefixed_dir, exist_ok=True)
    bitmaps = []
    for name, data in raw_seeds():
        with open(os.path.join(raw_dir, name + '.bmp'), 'wb') as f:
            f.write(data)
        bitmaps.append((name, data))
    for directory in more:
        for entry in sorted(os.listdir(directory)):
            path = os.path.join(directory, entry)
            if os.path.isfile(path) and entry.lower().endswith('.bmp'):
                with open(path, 'rb') as f:
                    bitmaps.append((os.path.basename(directory) + '_' + entry[:-4], f.read()))
    for name, data in bitmaps:
        for i, head in enumerate(PREFIXES):
            with open(os.path.join(prefixed_dir, f'{name}.p{i}'), 'wb') as f:
                f.write(head + data)
    print(f'make_seeds: {len(bitmaps)} bitmaps, {len(bitmaps) * len(PREFIXES)} prefixed seeds')


if __name__ == '__main__':
    main()
