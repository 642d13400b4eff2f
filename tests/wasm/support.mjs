// What the WebAssembly module's tests share: where the builds are, sources made in memory,
// and the native library run on the same cases.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

export const ROOT = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const WEB_DIR = resolve(ROOT, process.env.DEDOVEZIR_WASM_BUILD ?? 'build/wasm', 'web');
export const NATIVE_BUILD = resolve(ROOT, process.env.DEDOVEZIR_NATIVE_BUILD ?? 'build/default');
export const LOGOIMG = join(NATIVE_BUILD, 'logoimg');
export const BMPSUITE = join(ROOT, 'tests/data/bmpsuite');

export async function loadModule() {
  const { default: loadDedovezir } = await import(join(WEB_DIR, 'dedovezir.mjs'));
  return loadDedovezir();
}

export function withTempDir(body) {
  const dir = mkdtempSync(join(tmpdir(), 'dedovezir-wasm-'));
  try {
    return body(dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// --- Bitmap files made in memory ----------------------------------------------------------

// A picture with gradients, hard edges and exact key colours: black and red bars, so that
// extraction finds something and the halftones have tones to work on.
export function pictureColour(x, y, width, height) {
  if (x % 11 === 3) return [0, 0, 0];
  if (y % 9 === 4) return [255, 0, 0];
  const r = Math.floor((255 * x) / Math.max(width - 1, 1));
  const g = Math.floor((255 * y) / Math.max(height - 1, 1));
  return [r, g, (x * 37 + y * 91) & 0xff];
}

const BI_RGB = 0;
const BI_RLE8 = 1;
const BI_RLE4 = 2;
const BI_BITFIELDS = 3;

function stride(bits, width) {
  return (((bits * width + 31) >>> 5) << 2);
}

// The file around pixel data: headers (classic or a larger version), a colour table, masks.
function assemble({ width, height, bits, compression, headerSize = 40, palette = [], masks,
  pixels, topDown = false }) {
  const maskBytes = masks ? 12 : 0;
  const tableBytes = 4 * palette.length;
  const offBits = 14 + headerSize + Math.max(maskBytes - (headerSize - 40), 0) + tableBytes;
  const file = new Uint8Array(offBits + pixels.length);
  const view = new DataView(file.buffer);
  file[0] = 0x42;
  file[1] = 0x4d;
  view.setUint32(2, file.length, true);
  view.setUint32(10, offBits, true);
  view.setUint32(14, headerSize, true);
  view.setInt32(18, width, true);
  view.setInt32(22, topDown ? -height : height, true);
  view.setUint16(26, 1, true);
  view.setUint16(28, bits, true);
  view.setUint32(30, compression, true);
  view.setUint32(34, pixels.length, true);
  view.setUint32(46, palette.length, true);
  if (masks) masks.forEach((m, i) => view.setUint32(54 + 4 * i, m, true));
  const tableAt = offBits - tableBytes;
  palette.forEach(([r, g, b], i) => file.set([b, g, r, 0], tableAt + 4 * i));
  file.set(pixels, offBits);
  return file;
}

// Palette index of a pixel: the picture's colour reduced to the table's size.
function paletteFor(bits) {
  const count = 1 << bits;
  return Array.from({ length: count }, (_, i) => [
    (i * 97) & 0xff, (i * 53 + 40) & 0xff, (i * 29 + 200) & 0xff,
  ]).map((c, i) => (i === 0 ? [0, 0, 0] : i === 1 ? [255, 0, 0] : c));
}

function indexAt(x, y, width, height, bits) {
  const [r, g, b] = pictureColour(x, y, width, height);
  if (r === 0 && g === 0 && b === 0) return 0;
  if (r === 255 && g === 0 && b === 0) return 1;
  return (r + 2 * g + 3 * b + x) % (1 << bits);
}

// Rows in storage order: bottom row first unless top-down.
function rowOrder(height, topDown) {
  return Array.from({ length: height }, (_, i) => (topDown ? i : height - 1 - i));
}

function uncompressed({ width, height, bits, topDown, headerSize, bitfields }) {
  const rowBytes = stride(bits, width);
  const pixels = new Uint8Array(rowBytes * height);
  const view = new DataView(pixels.buffer);
  rowOrder(height, topDown).forEach((y, row) => {
    const at = row * rowBytes;
    for (let x = 0; x < width; ++x) {
      const [r, g, b] = pictureColour(x, y, width, height);
      if (bits <= 8) {
        const index = indexAt(x, y, width, height, bits);
        const bit = x * bits;
        pixels[at + (bit >> 3)] |= index << (8 - bits - (bit & 7));
      } else if (bits === 16) {
        const value = bitfields ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
          : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        view.setUint16(at + 2 * x, value, true);
      } else if (bits === 24) {
        pixels.set([b, g, r], at + 3 * x);
      } else {
        const value = bitfields ? ((r << 22) | (g << 12) | (b << 2)) >>> 0 : (r << 16) | (g << 8) | b;
        view.setUint32(at + 4 * x, value, true);
      }
    }
  });
  const masks = !bitfields ? undefined : bits === 16 ? [0xf800, 0x07e0, 0x001f]
    : [0x3ff00000, 0x000ffc00, 0x000003ff];
  return assemble({
    width, height, bits, topDown, headerSize, masks, pixels,
    compression: bitfields ? BI_BITFIELDS : BI_RGB,
    palette: bits <= 8 ? paletteFor(bits) : [],
  });
}

// Run-length streams: runs of one index, an absolute run where the indexes change, a delta
// over the second row, an end-of-line code per row and the end-of-bitmap code.
function runLength({ width, height, bits }) {
  const out = [];
  for (const y of rowOrder(height, false)) {
    if (y === height - 2 && height > 2) {
      out.push(0, 2, 0, 1); // delta: skip the whole second stored row
      continue;
    }
    const row = Array.from({ length: width }, (_, x) => indexAt(x, y, width, height, bits));
    for (let x = 0; x < width;) {
      let run = 1;
      while (x + run < width && run < 255 && row[x + run] === row[x]) ++run;
      if (run >= 3 || width - x < 3) {
        out.push(run, bits === 8 ? row[x] : (row[x] << 4) | row[x]);
        x += run;
        continue;
      }
      const count = Math.min(width - x, 3 + (y % 5));
      const codes = row.slice(x, x + count);
      const bytes = bits === 8 ? codes
        : Array.from({ length: Math.ceil(count / 2) }, (_, i) => (codes[2 * i] << 4) | (codes[2 * i + 1] ?? 0));
      out.push(0, count, ...bytes);
      if (bytes.length % 2) out.push(0);
      x += count;
    }
    out.push(0, 0);
  }
  out.push(0, 1);
  return assemble({
    width, height, bits, compression: bits === 8 ? BI_RLE8 : BI_RLE4,
    palette: paletteFor(bits), pixels: Uint8Array.from(out),
  });
}

// Every depth and layout the loader reads, at a few sizes (odd widths test row padding).
export function generatedSources() {
  const sizes = [[1, 1], [7, 5], [33, 17], [64, 40]];
  const layouts = [
    { bits: 1 }, { bits: 4 }, { bits: 8 }, { bits: 8, topDown: true },
    { bits: 4, rle: true }, { bits: 8, rle: true },
    { bits: 16 }, { bits: 16, bitfields: true }, { bits: 16, topDown: true },
    { bits: 24 }, { bits: 24, topDown: true }, { bits: 24, headerSize: 124 },
    { bits: 32 }, { bits: 32, bitfields: true }, { bits: 32, topDown: true, headerSize: 108 },
  ];
  const sources = [];
  layouts.forEach((layout, i) => [sizes[i % 4], sizes[(i + 2) % 4]].forEach(([width, height]) => {
    const name = `gen-${layout.bits}bit${layout.rle ? '-rle' : ''}${layout.bitfields ? '-bitfields' : ''}` +
      `${layout.topDown ? '-topdown' : ''}${layout.headerSize ? `-h${layout.headerSize}` : ''}-${width}x${height}`;
    const options = { width, height, ...layout };
    sources.push({ name, bytes: layout.rle ? runLength(options) : uncompressed(options) });
  }));
  return sources;
}

// --- The native library on the same cases ----------------------------------------------

const EXPORT_WORDS = new Map([
  ['QORLogoImgProc', 'logo'], ['QORLogoImgReSize', 'resize'],
  ['QORLogoImgBrightness', 'brightness'], ['QORLogoImgExtractPix', 'extract'],
]);

// Runs every case { exportName, source (bytes), record } through libdedovezir.so and gives
// back [{ status, bytes }] in the same order.
export function runNative(cases) {
  return withTempDir((dir) => {
    const lines = cases.map(({ exportName, source, record }, i) => {
      const sourcePath = join(dir, `${i}.bmp`);
      writeFileSync(sourcePath, source);
      const colors = record.colors === null ? ['-1'] : [record.colors.length, ...record.colors];
      return [EXPORT_WORDS.get(exportName), sourcePath, join(dir, `${i}.out.bmp`), record.width,
        record.height, record.colorCount, ...colors, record.halftone, record.brightness,
        record.pixelFormat].join(' ');
    });
    const output = execFileSync(join(NATIVE_BUILD, 'tests/wasm_native_runner'),
      { input: lines.join('\n') + '\n', maxBuffer: 1 << 26 });
    const statuses = output.toString().trim().split('\n').map(Number);
    return statuses.map((status, i) => {
      const out = join(dir, `${i}.out.bmp`);
      return { status, bytes: existsSync(out) ? new Uint8Array(readFileSync(out)) : null };
    });
  });
}

// The logoimg tool on one file: its exit status and the bytes it wrote.
export function runCli(args, source, sourceName = 'source.bmp') {
  return withTempDir((dir) => {
    const sourcePath = join(dir, sourceName);
    const out = join(dir, 'out.bmp');
    writeFileSync(sourcePath, source);
    let status = 0;
    let stderr = '';
    try {
      execFileSync(LOGOIMG, [...args, sourcePath, out], { stdio: ['ignore', 'ignore', 'pipe'] });
    } catch (error) {
      if (error.status === undefined || error.status === null) throw error;
      status = error.status;
      stderr = error.stderr.toString();
    }
    return { status, bytes: existsSync(out) ? new Uint8Array(readFileSync(out)) : null, stderr };
  });
}

export function sameBytes(a, b) {
  if (a === null || b === null) return a === b;
  return a.length === b.length && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
}

// --- PNG files made in memory -------------------------------------------------------------

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const chunk = new Uint8Array(12 + data.length);
  const view = new DataView(chunk.buffer);
  view.setUint32(0, data.length);
  chunk.set(new TextEncoder().encode(type), 4);
  chunk.set(data, 8);
  view.setUint32(8 + data.length, crc32(chunk.subarray(4, 8 + data.length)));
  return chunk;
}

const PNG_CHANNELS = new Map([[0, 1], [2, 3], [3, 1], [4, 2], [6, 4]]);

// A PNG file: `sample(x, y)` gives a pixel's samples in the colour type's order (grey; red,
// green, blue; a palette index; grey, alpha; red, green, blue, alpha), each of `bitDepth`
// (8 or 16) bits. `palette` ([r, g, b] each) and `alphas` (the palette's tRNS) for type 3.
// `claims` ([width, height]) puts another size in the header than the pixels have.
export function pngFile({ width, height, colorType, bitDepth = 8, sample, palette, alphas,
  claims = [width, height] }) {
  const channels = PNG_CHANNELS.get(colorType);
  const sampleBytes = bitDepth / 8;
  const rowBytes = 1 + width * channels * sampleBytes;
  const raw = new Uint8Array(rowBytes * height); // each row: filter 0, then the samples
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      sample(x, y).forEach((value, c) => {
        const at = y * rowBytes + 1 + (x * channels + c) * sampleBytes;
        if (sampleBytes === 2) raw[at] = value >>> 8;
        raw[at + sampleBytes - 1] = value & 0xff;
      });
    }
  }
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, claims[0]);
  view.setUint32(4, claims[1]);
  header.set([bitDepth, colorType, 0, 0, 0], 8);
  const chunks = [pngChunk('IHDR', header)];
  if (palette) chunks.push(pngChunk('PLTE', Uint8Array.from(palette.flat())));
  if (alphas) chunks.push(pngChunk('tRNS', Uint8Array.from(alphas)));
  chunks.push(pngChunk('IDAT', new Uint8Array(deflateSync(raw))), pngChunk('IEND', new Uint8Array(0)));
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  const file = new Uint8Array(8 + chunks.reduce((sum, c) => sum + c.length, 0));
  file.set(signature);
  chunks.reduce((at, c) => (file.set(c, at), at + c.length), 8);
  return file;
}

// PNG sources of every colour type, 8- and 16-bit, with and without transparency, drawn
// with pictureColour.
export function generatedPngs() {
  const [width, height] = [61, 37];
  const colour = (x, y) => pictureColour(x, y, width, height);
  const alpha = (x, y) => (x * 255 / (width - 1) + y * 3) & 0xff;
  const grey = (x, y) => colour(x, y).reduce((a, b) => a + b) / 3 | 0;
  const palette = Array.from({ length: 200 }, (_, i) => [(i * 97) & 0xff, (i * 53) & 0xff, (i * 29) & 0xff]);
  const png = (name, options) => ({ name, bytes: pngFile({ width, height, ...options }) });
  return [
    png('rgb8', { colorType: 2, sample: colour }),
    png('rgba8', { colorType: 6, sample: (x, y) => [...colour(x, y), alpha(x, y)] }),
    png('rgb16', { colorType: 2, bitDepth: 16, sample: (x, y) => colour(x, y).map((v) => v * 257 + (x & 0xff)) }),
    png('grey8', { colorType: 0, sample: (x, y) => [grey(x, y)] }),
    png('grey-alpha8', { colorType: 4, sample: (x, y) => [grey(x, y), 255 - alpha(x, y)] }),
    png('palette8-trns', { colorType: 3, palette, alphas: palette.map((_, i) => (i * 7) & 0xff),
      sample: (x, y) => [(x + 3 * y) % palette.length] }),
  ];
}
