"""Bitmap files of every layout the library reads, written here from pixel values so that
the tests do not take the library's own encoder as their reference."""

import random
import struct

# Depth, compression and row order of each generated source.
LAYOUTS = [
    ("pal1", 1, 0, False), ("pal4", 4, 0, False), ("pal8", 8, 0, False),
    ("rle4", 4, 2, False), ("rle8", 8, 1, False), ("rgb555", 16, 0, False),
    ("rgb565", 16, 3, False), ("rgb24", 24, 0, False), ("rgb32", 32, 0, False),
    ("bgra32-masks", 32, 3, False), ("pal8-top-down", 8, 0, True),
    ("rgb24-top-down", 24, 0, True),
]


def _stride(bits, width):
    return ((bits * width + 31) // 32) * 4


def _file(width, height, bits, compression, table, rows, masks=b"", top_down=False):
    """Headers, then any masks and colour table, then the pixel bytes."""
    offset = 54 + len(masks) + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits,
                       compression, len(rows), 0, 0, len(table) // 4, 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return head + info + masks + table + rows


def picture(width, height, seed):
    """Rows of (r, g, b), top row first: gradients, flat areas and noise."""
    rng = random.Random(seed)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if (x // 5 + y // 3) % 4 == 0:
                row.append((rng.randrange(256), rng.randrange(256), rng.randrange(256)))
            else:
                row.append(((x * 255) // max(width - 1, 1), (y * 255) // max(height - 1, 1),
                            ((x + y) * 37) & 0xFF))
        rows.append(row)
    return rows


def rgb24(rows):
    """A classic bottom-up 24-bit bitmap of (r, g, b) rows given top row first."""
    height, width = len(rows), len(rows[0])
    stride = _stride(24, width)
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    return _file(width, height, 24, 0, b"", bytes(data))


def _rle(indices, bits):
    """Run-length rows: encoded runs of up to 255 pixels, end of line, end of bitmap."""
    out = bytearray()
    for row in indices:
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 255 and row[x + run] == row[x]:
                run += 1
            if bits == 8:
                out += bytes((run, row[x]))
            else:
                # Two-pixel pairs alternate; a run of one colour repeats it in both nibbles.
                out += bytes((run, (row[x] << 4) | row[x]))
            x += run
        out += b"\x00\x00"
    return bytes(out[:-2]) + b"\x00\x01"


def layout(name, width, height, seed=1):
    """The generated source `name` (see LAYOUTS) of width x height pixels."""
    _, bits, compression, top_down = next(item for item in LAYOUTS if item[0] == name)
    rng = random.Random(seed)
    stored = list(range(height)) if top_down else list(reversed(range(height)))
    if bits <= 8:
        colours = 1 << bits
        table = b"".join(bytes((rng.randrange(256), rng.randrange(256), rng.randrange(256), 0))
                         for _ in range(colours))
        indices = [[(x * 3 + y * 5 + rng.randrange(2)) % colours for x in range(width)]
                   for y in range(height)]
        ordered = [indices[y] for y in stored]
        if compression:
            return _file(width, height, bits, compression, table, _rle(ordered, bits))
        data = bytearray()
        for row in ordered:
            line = bytearray(_stride(bits, width))
            for x, index in enumerate(row):
                bit = x * bits
                line[bit // 8] |= index << (8 - bits - bit % 8)
            data += line
        return _file(width, height, bits, 0, table, bytes(data), top_down=top_down)
    rows = picture(width, height, seed)
    ordered = [rows[y] for y in stored]
    data = bytearray()
    for row in ordered:
        line = bytearray()
        for r, g, b in row:
            if bits == 16 and compression == 0:
                line += struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
            elif bits == 16:
                line += struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
            elif bits == 24:
                line += bytes((b, g, r))
            elif compression == 0:
                line += bytes((b, g, r, 0))
            else:
                line += bytes((r, g, b, 255))
        data += line + bytes(_stride(bits, width) - len(line))
    masks = b""
    if compression == 3:
        masks = (struct.pack("<III", 0xF800, 0x07E0, 0x001F) if bits == 16 else
                 struct.pack("<III", 0xFF, 0xFF00, 0xFF0000))
    return _file(width, height, bits, compression, b"", bytes(data), masks, top_down)


def over_white(channel, alpha):
    """A channel laid over white, rounded to nearest."""
    return (channel * alpha + 255 * (255 - alpha) + 127) // 255


def bgra32_alpha(rows, info_size=56, top_down=False):
    """A 32-bit bitmap of (r, g, b, a) rows given top row first, with its colour masks and its
    alpha mask in an information header of `info_size` bytes (56 or more)."""
    height, width = len(rows), len(rows[0])
    ordered = rows if top_down else list(reversed(rows))
    data = b"".join(bytes((b, g, r, a)) for row in ordered for r, g, b, a in row)
    info = struct.pack("<IiiHHIIiiII", info_size, width, -height if top_down else height, 1, 32,
                       3, len(data), 0, 0, 0, 0)
    info += struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    info += bytes(info_size - len(info))
    offset = 14 + info_size
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + data
