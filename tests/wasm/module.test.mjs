// The WebAssembly module against the native library: same status and same bytes for every
// export, on generated sources of every depth and layout and on the BMP suite; and the
// module's own contract (records checked, refusals as statuses, no bytes from earlier calls).
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';

import { BMPSUITE, ROOT, generatedSources, loadModule, runNative, sameBytes } from './support.mjs';

const BLACK = 0x000000;
const RED = 0x0000ff;
const WHITE = 0xffffff;

function record(fields) {
  return {
    width: 0, height: 0, colorCount: 0, colors: null, halftone: 0, brightness: 0,
    pixelFormat: 0, ...fields,
  };
}

// A 24-bit 64 x 40 picture, which every export takes.
function plainSource() {
  return generatedSources().find((s) => s.name === 'gen-24bit-64x40').bytes;
}

function suiteSources() {
  return ['g', 'b'].flatMap((folder) => readdirSync(join(BMPSUITE, folder))
    .filter((name) => name.endsWith('.bmp'))
    .sort()
    .map((name) => ({ name: `${folder}/${name}`,
      bytes: new Uint8Array(readFileSync(join(BMPSUITE, folder, name))) })));
}

function ownSize(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length < 26) return [8, 8];
  const width = view.getInt32(18, true);
  const height = Math.abs(view.getInt32(22, true));
  // Sizes the suite's hostile headers claim are kept small: the case is about the header.
  return width > 0 && width <= 512 && height > 0 && height <= 512 ? [width, height] : [8, 8];
}

// Eight calls per source; the methods, levels and colours rotate with the source's index so
// that every combination appears across the set.
function casesFor({ name, bytes }, i) {
  const [width, height] = ownSize(bytes);
  const at = (list) => list[i % list.length];
  const next = (list) => list[(i + 1) % list.length];
  return [
    { exportName: 'QORLogoImgProc', record: record({ width, height, colorCount: 1,
      colors: [BLACK], halftone: i % 3, brightness: (i % 5) + 1 }) },
    { exportName: 'QORLogoImgProc', record: record({ width: 61, height: 43, colorCount: 2,
      colors: at([[BLACK, RED], [RED, BLACK]]), halftone: (i + 1) % 3, brightness: 3 }) },
    { exportName: 'QORLogoImgProc', record: record({ width: 17, height: 9,
      colorCount: at([1, 2, 3]), colors: [RED, 0xff00], halftone: (i + 2) % 3,
      brightness: ((i + 2) % 5) + 1 }) },
    // Wide enough for the error diffusion's rows in flight.
    { exportName: 'QORLogoImgProc', record: record({ width: at([600, 777]), height: 23,
      colorCount: at([1, 2, 1]), colors: [BLACK, RED], halftone: 2, brightness: (i % 5) + 1 }) },
    { exportName: 'QORLogoImgReSize', record: record({ width: next([45, 3, 100]),
      height: at([31, 2, 7]) }) },
    { exportName: 'QORLogoImgBrightness', record: record({ brightness: (i % 5) + 1 }) },
    { exportName: 'QORLogoImgExtractPix', record: record({ width: 29, height: 19,
      colorCount: 1, colors: [at([BLACK, RED])], pixelFormat: 2 }) },
    { exportName: 'QORLogoImgExtractPix', record: record({ width, height,
      colorCount: at([1, 2, 7]), colors: [RED, BLACK], pixelFormat: 256 }) },
  ].map((c) => ({ ...c, name, source: bytes }));
}

// Each validation step of each export, on a source that would succeed.
function validationCases(source) {
  const logo = record({ width: 20, height: 10, colorCount: 1, colors: [BLACK], halftone: 1,
    brightness: 3 });
  const extract = record({ width: 20, height: 10, colorCount: 1, colors: [BLACK],
    pixelFormat: 2 });
  const changes = [
    ['QORLogoImgProc', logo, [{ width: 0 }, { height: -1 }, { colorCount: 0 }, { colors: null },
      { halftone: 3 }, { halftone: -1 }, { brightness: 0 }, { brightness: 6 }, { brightness: 1 },
      { brightness: 5 }, { width: -0x80000000 }]],
    ['QORLogoImgReSize', record({ width: 20, height: 10 }), [{ width: 0 }, { height: 0 },
      { colorCount: -5, colors: null, halftone: 9, brightness: 9, pixelFormat: 7 }]],
    ['QORLogoImgBrightness', record({ brightness: 3 }), [{ brightness: 0 }, { brightness: 6 },
      { width: -1, height: -1, halftone: 9 }]],
    ['QORLogoImgExtractPix', extract, [{ pixelFormat: 255 }, { pixelFormat: 257 },
      { pixelFormat: 8 }, { pixelFormat: 256 }, { colors: null }, { colorCount: 0 },
      { pixelFormat: 256, colorCount: 300, colors: [RED, WHITE] }, { halftone: 77, brightness: -3 }]],
  ];
  return changes.flatMap(([exportName, base, list]) => list.map((change) => ({
    name: `${exportName} ${JSON.stringify(change)}`, exportName, source,
    record: { ...base, ...change },
  })));
}

// Sources the loader refuses or the exports never read.
function refusedSources() {
  const logo = readFileSync(join(ROOT, 'examples/logo.bmp'));
  const truncated = new Uint8Array(logo.subarray(0, 4000));
  const notBitmap = new TextEncoder().encode('not a bitmap at all, only text');
  return [
    { name: 'empty file', bytes: new Uint8Array(0) },
    { name: 'text', bytes: notBitmap },
    { name: 'truncated logo', bytes: truncated },
  ];
}

describe('the module gives the native library\'s status and bytes', () => {
  let dz;
  before(async () => {
    dz = await loadModule();
  });

  const groups = {
    'generated sources of every depth and layout': () => generatedSources().flatMap(casesFor),
    'the BMP suite': () => suiteSources().flatMap(casesFor),
    'refused sources': () => refusedSources().flatMap(casesFor),
    'each validation step': () => validationCases(plainSource()),
  };
  for (const [group, makeCases] of Object.entries(groups)) {
    test(group, () => {
      const cases = makeCases();
      const native = runNative(cases);
      const differences = [];
      cases.forEach((c, i) => {
        const mine = dz.run(c.exportName, c.source, c.record);
        if (mine.status !== native[i].status || !sameBytes(mine.bytes, native[i].bytes)) {
          differences.push(`${c.name} ${c.exportName} ${JSON.stringify(c.record)}: ` +
            `module ${mine.status}/${mine.bytes?.length}, native ${native[i].status}/` +
            `${native[i].bytes?.length}`);
        }
      });
      assert.deepEqual(differences, [], `${differences.length} of ${cases.length} cases differ`);
      assert.ok(native.some((n) => n.status === 0) || group !== 'the BMP suite');
    });
  }
});

describe('the module\'s contract', () => {
  let dz;
  const source = plainSource();
  const good = record({ width: 20, height: 10, colorCount: 1, colors: [BLACK], halftone: 1,
    brightness: 3 });
  before(async () => {
    dz = await loadModule();
  });

  test('a wrong record is a TypeError that names the field', () => {
    const { colors, ...withoutColors } = good;
    const table = [
      [withoutColors, /record\.colors: missing/],
      [{ ...good, width: '20' }, /record\.width/],
      [{ ...good, height: 1.5 }, /record\.height/],
      [{ ...good, colorCount: 2 ** 31 }, /record\.colorCount/],
      [{ ...good, halftone: undefined }, /record\.halftone/],
      [{ ...good, brightness: null }, /record\.brightness/],
      [{ ...good, pixelFormat: -1 }, /record\.pixelFormat/],
      [{ ...good, colors: 0 }, /record\.colors/],
      [{ ...good, colors: [-1] }, /record\.colors/],
      [{ ...good, colors: ['red'] }, /record\.colors/],
      [{ ...good, colorCount: 2, colors: [BLACK] }, /record\.colors: colorCount 2 reads 2/],
      [{ ...good, colors: [] }, /record\.colors/],
      [{ ...good, extra: 1 }, /record\.extra: not a field/],
      [null, /record/],
    ];
    for (const [bad, message] of table) {
      assert.throws(() => dz.run('QORLogoImgProc', source, bad), { name: 'TypeError', message });
    }
    assert.throws(() => dz.run('QORLogoImgProc', [1, 2], good), { name: 'TypeError', message: /source/ });
    assert.throws(() => dz.run('QORLogoImgPrint', source, good), { name: 'TypeError',
      message: /exportName/ });
    // Exports that never read the colours take any colour array.
    assert.equal(dz.run('QORLogoImgReSize', source, { ...good, colorCount: 2, colors: [] }).status, 0);
  });

  test('colour values with the top bit set cross as unsigned', () => {
    const result = dz.run('QORLogoImgExtractPix', source, record({ width: 5, height: 5,
      colorCount: 1, colors: [0xff0000ff], pixelFormat: 2 }));
    assert.equal(result.status, 0);
    assert.deepEqual(runNative([{ exportName: 'QORLogoImgExtractPix', source, record:
      record({ width: 5, height: 5, colorCount: 1, colors: [0xff0000ff], pixelFormat: 2 }) }])[0],
    result);
  });

  test('a refused call after a good one hands back no bytes', () => {
    assert.equal(dz.run('QORLogoImgProc', source, good).status, 0);
    assert.deepEqual(dz.run('QORLogoImgProc', new Uint8Array(10), good), { status: 52, bytes: null });
    assert.deepEqual(dz.run('QORLogoImgProc', source, { ...good, halftone: 5 }), { status: 18, bytes: null });
  });

  test('the bytes are the caller\'s own copy', () => {
    const first = dz.run('QORLogoImgProc', source, good).bytes;
    const kept = Uint8Array.from(first);
    first.fill(0x55);
    dz.run('QORLogoImgReSize', source, record({ width: 300, height: 300 }));
    assert.ok(sameBytes(dz.run('QORLogoImgProc', source, good).bytes, kept));
    const input = Uint8Array.from(source);
    dz.run('QORLogoImgProc', input, good);
    assert.ok(sameBytes(input, source), 'the source bytes are left as they were');
  });

  test('a picture beyond the memory is the memory status, and the module goes on', () => {
    // 40000 x 20000 x 3 bytes: more than the 2 GiB that a wasm32 heap can reach.
    const result = dz.run('QORLogoImgReSize', source, record({ width: 40000, height: 20000 }));
    assert.deepEqual(result, { status: 32, bytes: null });
    assert.equal(dz.run('QORLogoImgProc', source, good).status, 0);
  });
});
