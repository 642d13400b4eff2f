#!/usr/bin/env python3
"""Writes the fuzz seeds: small bitmaps of every depth and compression the loader reads, and
copies of those and of any further bitmaps behind a parameter prefix for the export targets;
on request also small PNG files and the seeds of the host targets.

    make_seeds.py [--png-dir DIR] [--printer-dir DIR] [--jobs-dir DIR]
                  RAW_DIR PREFIXED_DIR [MORE_BITMAP_DIRS...]

RAW_DIR receives the bitmaps (for fuzz_loader). PREFIXED_DIR receives every bitmap of RAW_DIR
and of MORE_BITMAP_DIRS behind each of a few parameter prefixes (for fuzz_logo, fuzz_resize,
fuzz_brightness and fuzz_extract; the layout is described in export_input.h). --png-dir
receives PNG files of every colour type and depth, with and without a transparency chunk, and
interlaced ones (for fuzz_png_source). --printer-dir receives every bitmap and PNG file behind
printer choices (fuzz_printer, printer_fuzz.h), --jobs-dir behind a command byte and a
parameter prefix (fuzz_host_jobs, host_jobs_fuzz.h).
"""
import argparse
import os
import struct
import zlib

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


# PNG files, written here rather than by an encoder: the image data is a zlib stream of stored
# (uncompressed) deflate blocks, so that a mutation of it changes pixels rather than breaking
# the compression, and the rows cycle through the five filter types.
PNG_SIGNATURE = b'\x89PNG\r\n\x1a\n'
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]  # first column, first row, column step, row step of each pass
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))


def zlib_stored(raw):
    out = bytearray(b'\x78\x01')
    blocks = [raw[i:i + 65535] for i in range(0, len(raw), 65535)] or [b'']
    for i, block in enumerate(blocks):
        out += bytes((1 if i + 1 == len(blocks) else 0,))
        out += struct.pack('<HH', len(block), len(block) ^ 0xFFFF) + block
    return bytes(out + struct.pack('>I', zlib.adler32(raw)))


def scanlines(width, height, bits_per_pixel, interlace):
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    raw = bytearray()
    for x0, y0, dx, dy in passes:
        pass_width = (width - x0 + dx - 1) // dx
        pass_height = (height - y0 + dy - 1) // dy
        if pass_width <= 0 or pass_height <= 0:
            continue
        row_bytes = (pass_width * bits_per_pixel + 7) // 8
        for y in range(pass_height):
            raw.append((y + x0) % 5)  # filter type
            raw += bytes(((x * 53 + y * 29 + x0 * 7) * 37 + 11) & 255 for x in range(row_bytes))
    return bytes(raw)


def png(width, height, colour_type, depth, interlace=0, trns=None, extra=b''):
    ihdr = struct.pack('>IIBBBBB', width, height, depth, colour_type, 0, 0, interlace)
    out = PNG_SIGNATURE + chunk(b'IHDR', ihdr) + extra
    if colour_type == 3:
        entries = 1 << depth
        out += chunk(b'PLTE', b''.join(bytes(((37 * i) & 255, (200 - 11 * i) & 255,
                                                (90 + 53 * i) & 255)) for i in range(entries)))
    if trns is not None:
        out += chunk(b'tRNS', trns)
    data = zlib_stored(scanlines(width, height, CHANNELS[colour_type] * depth, interlace))
    half = len(data) // 2
    # Two image data chunks, as an encoder that writes in pieces makes them.
    out += chunk(b'IDAT', data[:half]) + chunk(b'IDAT', data[half:])
    return out + chunk(b'IEND', b'')


def png_seeds():
    kinds = [(0, d) for d in (1, 2, 4, 8, 16)] + [(2, 8), (2, 16)] + \
            [(3, d) for d in (1, 2, 4, 8)] + [(4, 8), (4, 16), (6, 8), (6, 16)]
    for colour_type, depth in kinds:
        name = f'c{colour_type}d{depth}'
        trns = None
        if colour_type == 0:
            trns = struct.pack('>H', 1)  # grey level 1 is transparent
        elif colour_type == 2:
            trns = struct.pack('>HHH', 0x25, 0x3A, 0x11)
        elif colour_type == 3:
            trns = bytes((0, 128, 255)[: 1 << depth])
        for w, h in ((1, 1), (13, 7)):
            yield f'{name}_{w}x{h}', png(w, h, colour_type, depth)
            if trns is not None:
                yield f'{name}_trns_{w}x{h}', png(w, h, colour_type, depth, trns=trns)
        yield f'{name}_interlaced_9x10', png(9, 10, colour_type, depth, interlace=1)
        if trns is not None:
            yield f'{name}_interlaced_trns_9x10', png(9, 10, colour_type, depth, 1, trns)
    # Ancillary chunks the decoder reads and then lets be.
    extra = chunk(b'gAMA', struct.pack('>I', 45455)) + chunk(b'tEXt', b'Title\0logo')
    yield 'c6d8_ancillary_5x3', png(5, 3, 6, 8, extra=extra)


def prefix(width, height, count_byte, halftone, brightness, pixel_format, colours):
    # Width and height 1..64 are coded as value - 1; see export_input.h.
    return bytes((width - 1, height - 1, count_byte, 0, 0, 0, 0, halftone, brightness,
                  pixel_format, colours, 0)) + struct.pack('<II', 0x00FF00, 0x808080)


PREFIXES = [
    prefix(16, 16, 0, 0, 2, 0, 0x20),   # one colour, grey levels, level 3, 1-bit extraction
    prefix(5, 3, 1, 1, 0, 1, 0x21),     # two colours, ordered dither, level 1, 8-bit
    prefix(42, 43, 1, 2, 4, 1, 0x50),   # two colours, error diffusion, level 5, key from bytes
    prefix(1, 1, 3, 2, 1, 0, 0x02),     # colorCount INT32_MAX, 1 x 1
]


def printer_prefix(flags, key, logo_colours, width_byte, height_byte):
    # See printer_fuzz.h: the format byte (first) is filled in per seed.
    return bytes((0, flags)) + key + bytes((0x12, 0x34, 0x56, logo_colours, width_byte,
                                            height_byte))


PRINTER_PREFIXES = [
    # no key, one colour, level 3; a 16 x 8 logo in black, ordered dither
    printer_prefix(0x40, b'L1', 0x10, 15, 7),
    # a key within the rule, red second colour; a 48 x 30 black and red logo, error diffusion
    printer_prefix(0x17, b'A2', 0x20, 47, 29),
    # the key as given, the second colour from the prefix; 2048 x 3 dots, black and that colour
    printer_prefix(0x9A, b'L1', 0x0C, 0xF9, 2),
    # a key within the rule, black second colour; a logo of 1 x 1662 dots, the most one
    # stored logo holds
    printer_prefix(0x0F, b'~ ', 0x00, 0, 0xF8),
]


def write_all(directory, seeds):
    os.makedirs(directory, exist_ok=True)
    for name, data in seeds:
        with open(os.path.join(directory, name), 'wb') as f:
            f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--png-dir')
    parser.add_argument('--printer-dir')
    parser.add_argument('--jobs-dir')
    parser.add_argument('raw_dir')
    parser.add_argument('prefixed_dir')
    parser.add_argument('more', nargs='*')
    args = parser.parse_args()
    bitmaps = list(raw_seeds())
    write_all(args.raw_dir, [(name + '.bmp', data) for name, data in bitmaps])
    for directory in args.more:
        for entry in sorted(os.listdir(directory)):
            path = os.path.join(directory, entry)
            if os.path.isfile(path) and entry.lower().endswith('.bmp'):
                with open(path, 'rb') as f:
                    bitmaps.append((os.path.basename(directory) + '_' + entry[:-4], f.read()))
    write_all(args.prefixed_dir, [(f'{name}.p{i}', head + data) for name, data in bitmaps
                                  for i, head in enumerate(PREFIXES)])
    pngs = [(name + '.png', data) for name, data in png_seeds()]
    if args.png_dir:
        write_all(args.png_dir, pngs)
    # The host targets read bitmaps and PNG files alike.
    sources = bitmaps + pngs
    if args.printer_dir:
        write_all(args.printer_dir, [
            (f'{name}.f{(j + i) % 6}', bytes(((j + i) % 6,)) + PRINTER_PREFIXES[(j + i) % 4][1:] +
             data) for j, (name, data) in enumerate(sources) for i in (0, 3)])
    if args.jobs_dir:
        write_all(args.jobs_dir, [
            (f'{name}.c{(i + j) % 4}p{i}', bytes(((i + j) % 4,)) + head + data)
            for j, (name, data) in enumerate(sources) for i, head in enumerate(PREFIXES)])
    print(f'make_seeds: {len(bitmaps)} bitmaps, {len(bitmaps) * len(PREFIXES)} prefixed seeds'
          + (f', {len(pngs)} PNG files' if args.png_dir else ''))


if __name__ == '__main__':
    main()
