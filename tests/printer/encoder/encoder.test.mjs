// Compares the printer streams of `logoimg encode` with those of the reference encoder
// (@point-of-sale/receipt-printer-encoder 4) on the same black-and-white dots: ESC/POS raster
// and column mode, and the Star line-mode image of its star-prnt language, over a table of
// sizes. Run with LOGOIMG=path/to/logoimg (scripts/printer-test does).
//
// The reference pads every picture with white to a multiple of 8 dots both ways; logoimg
// does not (GS v 0 carries y = rows, ESC * and ESC X carry n = dots across). Where a size is
// not a multiple of 8 in the direction a format counts, the reference's stream is compared
// after its padding is taken off again (and the padding checked to be white).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';

import { bmp1 } from './bitmaps.mjs';

const logoimg = process.env.LOGOIMG;
const widths = [1, 7, 8, 9, 384, 576, 832];
const heights = [1, 23, 24, 25, 255, 256, 511, 600];

const formats = [
  { name: 'escpos-raster', language: 'esc-pos', mode: 'raster', trailer: [0x0a, 0x0d] },
  { name: 'escpos-column', language: 'esc-pos', mode: 'column', trailer: [0x0a, 0x0d] },
  // star-prnt ends its stream with a page flush, ESC GS P 0 ESC GS P 1.
  { name: 'star-line', language: 'star-prnt', mode: 'column',
    trailer: [0x0a, 0x0d, 0x1b, 0x1d, 0x50, 0x30, 0x1b, 0x1d, 0x50, 0x31] },
];

// Dots of a size, the same every run: a little linear congruential generator.
function makeDots(width, height) {
  let seed = (width * 7919 + height * 104729) >>> 0;
  const dots = new Uint8Array(width * height);
  for (let i = 0; i < dots.length; i++) {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    dots[i] = (seed >>> 24) < 100 ? 1 : 0;
  }
  return dots;  // row-major, top row first, 1 = black
}

function rgba(dots) {
  const data = new Uint8ClampedArray(dots.length * 4);
  dots.forEach((dot, i) => data.set(dot ? [0, 0, 0, 255] : [255, 255, 255, 255], i * 4));
  return data;
}


function reference(format, dots, width, height) {
  const encoder = new ReceiptPrinterEncoder({ language: format.language, imageMode: format.mode });
  const bytes = Buffer.from(encoder.image({ width, height, data: rgba(dots) }, width, height,
    'threshold').encode());
  const tail = bytes.subarray(bytes.length - format.trailer.length);
  assert.deepEqual([...tail], format.trailer, 'the reference ends with its line feed');
  return bytes.subarray(0, bytes.length - format.trailer.length);
}

function assertBlank(bytes, what) {
  assert.ok(bytes.every((b) => b === 0), `the reference's ${what} is white`);
}

// GS v 0 bands: drop the rows past `height` from the end, and bands left without rows.
function unpadRaster(stream, height) {
  const bands = [];
  for (let at = 0; at < stream.length;) {
    assert.deepEqual([...stream.subarray(at, at + 4)], [0x1d, 0x76, 0x30, 0x00]);
    const x = stream.readUInt16LE(at + 4);
    const y = stream.readUInt16LE(at + 6);
    bands.push({ x, rows: stream.subarray(at + 8, at + 8 + x * y), y });
    at += 8 + x * y;
  }
  let extra = bands.reduce((sum, band) => sum + band.y, 0) - height;
  while (extra > 0) {
    const last = bands[bands.length - 1];
    const cut = Math.min(extra, last.y);
    assertBlank(last.rows.subarray((last.y - cut) * last.x), 'padding rows');
    last.y -= cut;
    last.rows = last.rows.subarray(0, last.y * last.x);
    extra -= cut;
    if (last.y === 0) bands.pop();
  }
  return Buffer.concat(bands.map((band) => {
    const head = Buffer.from([0x1d, 0x76, 0x30, 0x00, 0, 0, 0, 0]);
    head.writeUInt16LE(band.x, 4);
    head.writeUInt16LE(band.y, 6);
    return Buffer.concat([head, band.rows]);
  }));
}

// ESC * or ESC X strips: keep the first `width` dot columns of each.
function unpadColumns(stream, width, star) {
  const command = star ? [0x1b, 0x58] : [0x1b, 0x2a, 0x21];
  const lineEnd = star ? 2 : 1;
  const head = star ? 2 : 3;
  const out = [];
  let at = 0;
  while (at < stream.length) {
    const next = stream.indexOf(Buffer.from(command), at);
    if (next < 0) break;
    out.push(stream.subarray(at, next));
    const n = stream.readUInt16LE(next + head);
    const columns = stream.subarray(next + head + 2, next + head + 2 + 3 * n);
    assertBlank(columns.subarray(3 * width), 'padding columns');
    const size = Buffer.from([0, 0]);
    size.writeUInt16LE(width);
    out.push(Buffer.from(command), size, columns.subarray(0, 3 * width),
      stream.subarray(next + head + 2 + 3 * n, next + head + 2 + 3 * n + lineEnd));
    at = next + head + 2 + 3 * n + lineEnd;
  }
  out.push(stream.subarray(at));
  return Buffer.concat(out);
}

test('logoimg encode matches the reference encoder', { skip: !logoimg && 'LOGOIMG is not set' }, () => {
  const work = mkdtempSync(join(tmpdir(), 'dedovezir-printer-'));
  const summary = Object.fromEntries(formats.map((f) => [f.name, { exact: [], unpadded: [] }]));
  try {
    for (const width of widths) {
      for (const height of heights) {
        const dots = makeDots(width, height);
        const source = join(work, `dots-${width}x${height}.bmp`);
        writeFileSync(source, bmp1(dots, width, height));
        for (const format of formats) {
          const ours = execFileSync(logoimg, ['encode', '--printer', format.name, source, '-'],
            { maxBuffer: 1 << 26 });
          let theirs = reference(format, dots, width, height);
          const padded = format.mode === 'raster' ? height % 8 !== 0 : width % 8 !== 0;
          if (padded) {
            theirs = format.mode === 'raster' ? unpadRaster(theirs, height)
              : unpadColumns(theirs, width, format.language !== 'esc-pos');
          }
          assert.ok(ours.equals(theirs), `${format.name} ${width} x ${height}` +
            `${padded ? ' (reference unpadded)' : ''}: ${ours.length} bytes, ` +
            `the reference ${theirs.length}`);
          summary[format.name][padded ? 'unpadded' : 'exact'].push(`${width}x${height}`);
        }
      }
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  for (const [name, { exact, unpadded }] of Object.entries(summary)) {
    console.log(`${name}: ${exact.length} sizes byte for byte, ${unpadded.length} after ` +
      `taking off the reference's padding`);
  }
});

// The framing commands that both write: the reference's align() before an image is the
// alignment command logoimg's --align writes (ESC a n; ESC GS a n in Star line mode), and its
// initialize() starts with logoimg's --init (ESC @). Both set the alignment back to left after
// the logo (the reference in raster mode, after its line feed), which is taken off.
// The cuts differ on purpose (docs/printers.md): the reference cuts where the paper is.
test('the framing matches the reference encoder where both write the same commands',
  { skip: !logoimg && 'LOGOIMG is not set' }, () => {
    const work = mkdtempSync(join(tmpdir(), 'dedovezir-framing-'));
    const restore = { 'esc-pos': [0x1b, 0x61, 0x00], 'star-prnt': [0x1b, 0x1d, 0x61, 0x00] };
    let compared = 0;
    try {
      for (const [width, height] of [[8, 24], [384, 48], [576, 256]]) {
        const dots = makeDots(width, height);
        const source = join(work, `dots-${width}x${height}.bmp`);
        writeFileSync(source, bmp1(dots, width, height));
        for (const format of formats) {
          for (const align of ['center', 'right']) {
            const ours = execFileSync(logoimg, ['encode', '--printer', format.name, '--align',
              align, source, '-'], { maxBuffer: 1 << 26 });
            const back = restore[format.language];
            assert.deepEqual([...ours.subarray(ours.length - back.length)], back,
              `${format.name} --align ${align} ends by aligning left again`);
            const encoder = new ReceiptPrinterEncoder({ language: format.language,
              imageMode: format.mode });
            const bytes = Buffer.from(encoder.align(align).image({ width, height,
              data: rgba(dots) }, width, height, 'threshold').encode());
            // Its alignment back to left comes after its line feed (0A 0D), before star-prnt's
            // page flush.
            const flush = format.trailer.length - 2;
            const at = bytes.length - flush - back.length;
            const restored = Buffer.from(back).equals(bytes.subarray(at, at + back.length));
            const theirs = restored
              ? Buffer.concat([bytes.subarray(0, at), bytes.subarray(at + back.length)])
                .subarray(0, bytes.length - back.length - format.trailer.length)
              : bytes.subarray(0, bytes.length - format.trailer.length);
            assert.ok(ours.subarray(0, ours.length - back.length).equals(theirs),
              `${format.name} ${width} x ${height} --align ${align}`);
            compared++;
          }
          const initialised = execFileSync(logoimg, ['encode', '--printer', format.name, '--init',
            source, '-'], { maxBuffer: 1 << 26 });
          const initialize = Buffer.from(new ReceiptPrinterEncoder({ language: format.language })
            .initialize().encode());
          assert.deepEqual([...initialize.subarray(0, 2)], [...initialised.subarray(0, 2)],
            `${format.name} --init`);
        }
      }
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
    console.log(`framing: ${compared} aligned streams byte for byte, and the initialise`);
  });
