// Compares the label and Star raster streams with outside encoders on the same black-and-white
// dots, over widths 1, 7, 8, 9, 383, 570, 576 and 812 and heights 1, 24, 25 and 256:
//   label-printer (TSPL BITMAP), receiptline (printer type stargraphic), zpl-image (rgbaToACS,
//   rgbaToZ64) and CUPS' rastertolabel (EPL2 GW, CPCL CG, ZPL ~DG with ACS).
// The default options run through `logoimg encode` (LOGOIMG), the others through the small
// encode_stream program (ENCODE_STREAM) that scripts/printer-test builds. Each stream, theirs
// and ours, is read back into dots; where an encoder pads, trims, centres or frames the
// picture otherwise, that is taken off and checked to be blank. Our Z64 CRCs, and theirs, are
// checked with Python's binascii.crc_hqx. RASTERTOLABEL and PPD_DIR name the CUPS filter and
// the PPDs built by ppdc; without them that part is skipped.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync, inflateSync } from 'node:zlib';
import { createRequire } from 'node:module';
import { labels } from 'label-printer';

import { bmp1 } from './bitmaps.mjs';

const require = createRequire(import.meta.url);
const receiptline = require('receiptline');
const { rgbaToACS, rgbaToZ64 } = require('zpl-image');

const logoimg = process.env.LOGOIMG;
const encodeStream = process.env.ENCODE_STREAM;
const rastertolabel = process.env.RASTERTOLABEL;
const ppdDir = process.env.PPD_DIR;
const widths = [1, 7, 8, 9, 383, 570, 576, 812];
const heights = [1, 24, 25, 256];
const sizes = widths.flatMap((width) => heights.map((height) => ({ width, height })));

// Dots of a size, the same every run; every fifth size has long runs of white and black.
function makeDots(width, height) {
  let seed = (width * 7919 + height * 104729) >>> 0;
  const runs = (width + height) % 5 === 0;
  const dots = new Uint8Array(width * height);
  let dot = 0;
  for (let i = 0; i < dots.length; i++) {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    if (runs) {
      if ((seed >>> 24) < 4) dot ^= 1;
      dots[i] = dot;
    } else {
      dots[i] = (seed >>> 24) < 100 ? 1 : 0;
    }
  }
  return dots;  // row-major, top row first, 1 = black
}

const rowBytes = (width) => Math.ceil(width / 8);

// Packed rows, a set bit for a black dot, the padding bits 0.
function packed(dots, width, height) {
  const out = Buffer.alloc(rowBytes(width) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (dots[y * width + x]) out[y * rowBytes(width) + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return out;
}

function pbm(dots, width, height) {
  return Buffer.concat([Buffer.from(`P4\n${width} ${height}\n`), packed(dots, width, height)]);
}


function rgba(dots) {
  const data = new Uint8Array(dots.length * 4);
  dots.forEach((dot, i) => data.set(dot ? [0, 0, 0, 255] : [255, 255, 255, 255], i * 4));
  return data;
}

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; k++) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// An 8-bit RGB PNG, as label-printer and receiptline read them.
function png(dots, width, height) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const head = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([head, body, crc]);
  };
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = y * (width * 3 + 1) + 1 + x * 3;
      raw.fill(dots[y * width + x] ? 0 : 255, at, at + 3);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// A CUPS raster, version 3: 1 bit a dot in the black colour space (1 prints).
function cupsRaster(dots, width, height) {
  const header = Buffer.alloc(1796);
  header.writeUInt32BE(203, 276);  // HWResolution
  header.writeUInt32BE(203, 280);
  header.writeUInt32BE(1, 340);  // NumCopies
  header.writeUInt32BE(Math.round(width * 72 / 203), 352);  // PageSize in points
  header.writeUInt32BE(Math.round(height * 72 / 203), 356);
  header.writeUInt32BE(width, 372);
  header.writeUInt32BE(height, 376);
  header.writeUInt32BE(1, 384);  // cupsBitsPerColor
  header.writeUInt32BE(1, 388);  // cupsBitsPerPixel
  header.writeUInt32BE(rowBytes(width), 392);
  header.writeUInt32BE(3, 400);  // cupsColorSpace K
  header.writeUInt32BE(1, 420);  // cupsNumColors
  header.writeFloatBE(width * 72 / 203, 428);
  header.writeFloatBE(height * 72 / 203, 432);
  return Buffer.concat([Buffer.from('RaS3', 'latin1'), header, packed(dots, width, height)]);
}

// The dots of rows (bytesPerRow each) placed at dot column `left`; every bit outside the
// picture's width x height is checked to be white. `zeroPrints`: a 0 bit prints.
function dotsOf(rows, bytesPerRow, rowCount, width, height, { zeroPrints = false, left = 0 } = {},
  what = 'rows') {
  assert.ok(rowCount >= height, `${what}: ${rowCount} rows, the picture ${height}`);
  const dots = new Uint8Array(width * height);
  for (let y = 0; y < rowCount; y++) {
    for (let x = 0; x < bytesPerRow * 8; x++) {
      const bit = (rows[y * bytesPerRow + (x >> 3)] >> (7 - (x & 7))) & 1;
      const black = zeroPrints ? 1 - bit : bit;
      const inside = y < height && x >= left && x < left + width;
      if (inside) {
        dots[y * width + x - left] = black;
      } else {
        assert.equal(black, 0, `${what}: dot ${x}, ${y} outside the picture is white`);
      }
    }
  }
  return dots;
}

function sameDots(ours, theirs, what) {
  assert.ok(Buffer.from(ours).equals(Buffer.from(theirs)), `${what}: the same dots`);
}

// ACS as a ZPL printer reads it: a count (G-Y 1-19, g-z 20-400) before a digit, ',' the rest
// of the row 0, '!' the rest 1, ':' the row above; line breaks ignored; lower-case digits taken.
// Our runs end with their row (`strict`); zpl-image's may go on into the rows below.
function fromAcs(text, total, perRow, strict = false) {
  const rows = [];
  let row = '';
  let above = '';
  let count = 0;
  const endRows = () => {
    while (row.length >= 2 * perRow && rows.length < total / perRow) {
      rows.push(row.slice(0, 2 * perRow));
      above = rows[rows.length - 1];
      row = row.slice(2 * perRow);
    }
  };
  for (const c of text) {
    if (rows.length === total / perRow) break;
    if (c === '\n' || c === '\r') continue;
    if (c >= 'G' && c <= 'Y') { count += c.charCodeAt(0) - 70; continue; }
    if (c >= 'g' && c <= 'z') { count += 20 * (c.charCodeAt(0) - 102); continue; }
    if (c === ',' || c === '!') row = row.padEnd(2 * perRow, c === ',' ? '0' : 'F');
    else if (c === ':') row = above;
    else if (/[0-9A-Fa-f]/.test(c)) row += c.toUpperCase().repeat(count || 1);
    else assert.fail(`not ACS: ${JSON.stringify(c)}`);
    count = 0;
    if (strict) assert.ok(row.length <= 2 * perRow, 'an ACS run past its row');
    endRows();
  }
  assert.equal(rows.length, total / perRow, 'ACS data for every row');
  return Buffer.from(rows.join(''), 'hex');
}

// ":Z64:" base64 ":" CRC: the inflated rows, and the text and CRC for Python to check.
function fromZ64(text, crcs) {
  const match = /^:Z64:([A-Za-z0-9+/=]+):([0-9A-Fa-f]{4})/.exec(text);
  assert.ok(match, `Z64 data: ${text.slice(0, 40)}`);
  crcs.push({ text: match[1], crc: parseInt(match[2], 16) });
  return inflateSync(Buffer.from(match[1], 'base64'));
}

// Python's binascii.crc_hqx(text, 0) of every Z64 text is its CRC.
function checkCrcs(crcs) {
  const work = mkdtempSync(join(tmpdir(), 'dedovezir-crc-'));
  try {
    const list = join(work, 'crcs.json');
    writeFileSync(list, JSON.stringify(crcs));
    const bad = execFileSync('python3', ['-c',
      'import binascii, json, sys\n' +
      'rows = json.load(open(sys.argv[1]))\n' +
      'print(sum(binascii.crc_hqx(r["text"].encode(), 0) != r["crc"] for r in rows))', list]);
    assert.equal(bad.toString().trim(), '0', 'binascii.crc_hqx agrees with every Z64 CRC');
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

function text(buffer) { return buffer.toString('latin1'); }

// Our streams: logoimg for the default options, encode_stream for the others.
function ours(work, dots, width, height, format, options = []) {
  if (options.length === 0) {
    const source = join(work, 'dots.bmp');
    writeFileSync(source, bmp1(dots, width, height));
    return execFileSync(logoimg, ['encode', '--printer', format, source, '-'], { maxBuffer: 1 << 26 });
  }
  return execFileSync(encodeStream, [format, ...options], { input: pbm(dots, width, height),
    maxBuffer: 1 << 26 });
}

// Our TSPL, EPL2 and CPCL streams read back: the graphic command's numbers and its rows.
function ourGraphic(stream, pattern) {
  const match = pattern.exec(text(stream));
  assert.ok(match, `our stream: ${text(stream).slice(0, 60)}`);
  const [bytes, rows] = [Number(match[1]), Number(match[2])];
  const at = match.index + match[0].length;
  return { bytes, rows, data: stream.subarray(at, at + bytes * rows), head: match[0] };
}

function forEachSize(name, check) {
  const work = mkdtempSync(join(tmpdir(), `dedovezir-${name}-`));
  const compared = [];
  try {
    for (const { width, height } of sizes) {
      check(work, makeDots(width, height), width, height);
      compared.push(`${width}x${height}`);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  console.log(`${name}: ${compared.length} sizes (${compared.join(' ')})`);
}

const needs = !logoimg || !encodeStream ? 'LOGOIMG and ENCODE_STREAM are not set' : false;

test('tspl: label-printer writes the same BITMAP command', { skip: needs }, async () => {
  const work = mkdtempSync(join(tmpdir(), 'dedovezir-tspl-'));
  try {
    for (const { width, height } of sizes) {
      const dots = makeDots(width, height);
      const picture = join(work, 'dots.png');
      writeFileSync(picture, png(dots, width, height));
      const label = new labels.Label(width, height, 'dot', 203);
      label.add(await labels.Image.create(picture, 0, 0));
      const theirs = Buffer.from((await label.fullPrintCommand('tspl', 0, 'normal', 1)).commandBytes);
      const pattern = /BITMAP 0, ?0, ?(\d+), ?(\d+), ?0, ?/;
      const them = ourGraphic(theirs, pattern);
      const us = ourGraphic(ours(work, dots, width, height, 'tspl'), pattern);
      const what = `tspl ${width} x ${height}`;
      assert.deepEqual([us.bytes, us.rows], [rowBytes(width), height], what);
      assert.deepEqual([them.bytes, them.rows], [us.bytes, us.rows], `${what}: the same counts`);
      // Both set the padding bits (white), so the rows agree byte for byte.
      assert.ok(us.data.equals(them.data), `${what}: the same BITMAP rows`);
      sameDots(dotsOf(us.data, us.bytes, us.rows, width, height, { zeroPrints: true }, what),
        dots, what);
      assert.ok(/^SIZE /.test(text(theirs)) && /PRINT 1/.test(text(theirs)), `${what}: a label`);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  console.log(`tspl: ${sizes.length} sizes, the BITMAP command byte for byte but for its spaces`);
});

// receiptline centres the picture in its line and cuts each row after its last dot byte;
// its frame (ESC RS a 0, ESC * r P 0 NUL, ESC * r E 1 NUL, and ESC ACK SOH after the raster)
// is taken off.
function starRows(stream, what) {
  const rows = [];
  let at = stream.indexOf(Buffer.from([0x1b, 0x2a, 0x72, 0x41]));
  assert.ok(at >= 0, `${what}: ESC * r A`);
  at += 4;
  for (;;) {
    if (stream[at] === 0x62) {
      const n = stream.readUInt16LE(at + 1);
      rows.push(stream.subarray(at + 3, at + 3 + n));
      at += 3 + n;
    } else if (stream[at] === 0x1b && stream[at + 1] === 0x2a && stream[at + 2] === 0x72) {
      if (stream[at + 3] === 0x42) break;  // ESC * r B
      at = stream.indexOf(0, at) + 1;  // ESC * r P / E ... NUL
    } else {
      assert.fail(`${what}: unexpected byte ${stream[at]} in raster mode`);
    }
  }
  return rows;
}

test('star-raster: receiptline stargraphic prints the same rows', { skip: needs }, () => {
  forEachSize('star-raster (receiptline)', (work, dots, width, height) => {
    const what = `star-raster ${width} x ${height}`;
    const cpl = Math.max(2, Math.ceil(width / 12));
    const theirs = Buffer.from(receiptline.transform(`{image:${png(dots, width, height).toString('base64')}}`,
      { command: 'stargraphic', gradient: false, threshold: 128, cutting: false, cpl }), 'binary');
    const usRows = starRows(ours(work, dots, width, height, 'star-raster'), what);
    usRows.forEach((row) => assert.equal(row.length, rowBytes(width), what));
    const usDots = dotsOf(Buffer.concat(usRows), rowBytes(width), usRows.length, width, height, {}, what);
    sameDots(usDots, dots, what);
    const themRows = starRows(theirs, what);
    assert.equal(themRows.length, height, `${what}: their rows`);
    const span = Math.max(...themRows.map((row) => row.length));
    const padded = Buffer.concat(themRows.map((row) => Buffer.concat([row, Buffer.alloc(span - row.length)])));
    // Where it centres the picture: (its line - the width) / 2, the line cpl * 12 dots.
    const left = Math.floor((cpl * 12 - width) / 2);
    sameDots(dotsOf(padded, span, height, width, height, { left }, what), usDots, what);
  });
});

test('zpl: zpl-image ACS and Z64 are the same dots as ours', { skip: needs }, () => {
  const crcs = [];
  forEachSize('zpl acs and z64 (zpl-image)', (work, dots, width, height) => {
    const total = rowBytes(width) * height;
    const field = (stream) => {
      const match = /^\^XA\^FO0,0\^GFA,(\d+),(\d+),(\d+),(.*)\^FS\^XZ$/s.exec(text(stream));
      assert.ok(match, `our ^GF label: ${text(stream).slice(0, 40)}`);
      assert.deepEqual(match.slice(1, 4).map(Number), [total, total, rowBytes(width)]);
      return match[4];
    };
    for (const compression of ['acs', 'z64']) {
      const what = `zpl ${compression} ${width} x ${height}`;
      const data = field(ours(work, dots, width, height, 'zpl', [`compression=${compression}`]));
      const usRows = compression === 'acs' ? fromAcs(data, total, rowBytes(width), true)
        : fromZ64(data, crcs);
      assert.equal(usRows.length, total, what);
      const usDots = dotsOf(usRows, rowBytes(width), height, width, height, {}, what);
      sameDots(usDots, dots, what);
      const res = (compression === 'acs' ? rgbaToACS : rgbaToZ64)(rgba(dots), width, { notrim: true });
      assert.deepEqual([res.length, res.rowlen, res.width, res.height],
        [total, rowBytes(width), width, height], `${what}: their size`);
      const themRows = compression === 'acs' ? fromAcs(res.acs, total, res.rowlen) : fromZ64(res.z64, crcs);
      sameDots(dotsOf(themRows, res.rowlen, height, width, height, {}, what), usDots, what);
    }
    const hex = field(ours(work, dots, width, height, 'zpl'));
    sameDots(dotsOf(Buffer.from(hex, 'hex'), rowBytes(width), height, width, height), dots, 'zpl hex');
  });
  checkCrcs(crcs);
  console.log(`zpl: ${crcs.length} Z64 CRCs (ours and zpl-image's) agree with binascii.crc_hqx`);
});

// rastertolabel's streams read back: EPL2 and CPCL one graphic command per row that has dots
// (GWx,y,bytes,1,data / CG bytes 1 x y data), ZPL ~DGR:CUPS.GRF,total,bytes, then ACS.
function cupsDots(language, stream, width, height, what) {
  const body = text(stream);
  if (language === 'zpl') {
    const match = /~DGR:CUPS\.GRF,(\d+),(\d+),\n?/.exec(body);
    assert.ok(match, `${what}: ~DG`);
    const [total, perRow] = [Number(match[1]), Number(match[2])];
    const data = fromAcs(body.slice(match.index + match[0].length), total, perRow);
    return dotsOf(data, perRow, total / perRow, width, height, {}, what);
  }
  // rastertolabel ends GW's numbers with a line feed, where we write a comma.
  const pattern = language === 'epl2' ? /GW(\d+),(\d+),(\d+),(\d+)[,\n]/g
    : /CG (\d+) (\d+) (\d+) (\d+) /g;
  let perRow = rowBytes(width);
  const placed = [];
  for (let match; (match = pattern.exec(body));) {
    const [a, b, c, d] = match.slice(1, 5).map(Number);
    const [x, y, bytes, count] = language === 'epl2' ? [a, b, c, d] : [c, d, a, b];
    assert.equal(x, 0, `${what}: at the left edge`);
    const at = match.index + match[0].length;
    placed.push({ y, count, bytes, data: stream.subarray(at, at + bytes * count) });
    perRow = Math.max(perRow, bytes);
  }
  const rowsOut = Math.max(height, ...placed.map((p) => p.y + p.count));
  const all = Buffer.alloc(perRow * rowsOut, language === 'epl2' ? 0xff : 0);
  for (const p of placed) {
    for (let r = 0; r < p.count; r++) {
      p.data.copy(all, (p.y + r) * perRow, r * p.bytes, (r + 1) * p.bytes);
    }
  }
  return dotsOf(all, perRow, rowsOut, width, height, { zeroPrints: language === 'epl2' }, what);
}

test('epl2, cpcl and zpl: rastertolabel prints the same dots', {
  skip: needs || (!rastertolabel || !ppdDir ? 'RASTERTOLABEL and PPD_DIR are not set' : false),
}, () => {
  const languages = [
    { name: 'epl2', ppd: 'zebraep2.ppd', ours: [['epl2', []]] },
    { name: 'cpcl', ppd: 'zebracpl.ppd', ours: [['cpcl', []], ['cpcl', ['cpcl-form=binary']]] },
    { name: 'zpl', ppd: 'zebra.ppd', ours: [['zpl', []], ['zpl', ['compression=acs']]] },
  ];
  forEachSize('epl2, cpcl, zpl (rastertolabel)', (work, dots, width, height) => {
    const raster = join(work, 'dots.ras');
    writeFileSync(raster, cupsRaster(dots, width, height));
    for (const language of languages) {
      const what = `${language.name} ${width} x ${height} (rastertolabel)`;
      const run = spawnSync(rastertolabel, ['1', 'user', 'title', '1', '', raster],
        { env: { ...process.env, PPD: join(ppdDir, language.ppd) }, maxBuffer: 1 << 26 });
      assert.equal(run.status, 0, `${what}: ${run.stderr}`);
      const theirs = cupsDots(language.name, run.stdout, width, height, what);
      for (const [format, options] of language.ours) {
        const stream = ours(work, dots, width, height, format, options);
        let usDots;
        if (format === 'epl2') {
          const g = ourGraphic(stream, /^N\nq\d+\nGW0,0,(\d+),(\d+),/);
          usDots = dotsOf(g.data, g.bytes, g.rows, width, height, { zeroPrints: true }, what);
        } else if (format === 'cpcl') {
          const g = ourGraphic(stream, /^! 0 203 203 \d+ 1\r\n[EC]G (\d+) (\d+) 0 0 /);
          const data = g.head.includes('EG') ? Buffer.from(text(stream.subarray(
            g.head.length, g.head.length + 2 * g.bytes * g.rows)), 'hex') : g.data;
          usDots = dotsOf(data, g.bytes, g.rows, width, height, {}, what);
        } else {
          const match = /^\^XA\^FO0,0\^GFA,(\d+),\d+,(\d+),(.*)\^FS\^XZ$/s.exec(text(stream));
          const data = fromAcs(match[3], Number(match[1]), Number(match[2]), true);
          usDots = dotsOf(data, Number(match[2]), height, width, height, {}, what);
        }
        sameDots(usDots, dots, `${what}: ours ${options.join(' ')}`);
        sameDots(theirs, usDots, `${what}: theirs and ours ${options.join(' ')}`);
      }
    }
  });
});
