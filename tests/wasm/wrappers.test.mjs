// The wrappers take the logoimg tool's options: each call gives the bytes that the tool writes
// for the same options, and a wrong option is a TypeError that names it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';

import { ROOT, generatedSources, loadModule, runCli, sameBytes } from './support.mjs';

const picture = () => generatedSources().find((s) => s.name === 'gen-8bit-topdown-64x40').bytes;
const INT32_MAX = 0x7fffffff;
const logoBmp = () => new Uint8Array(readFileSync(join(ROOT, 'examples/logo.bmp')));

// [wrapper, options, the tool's arguments]
const SAME_AS_CLI = [
  ['logo', {}, ['logo']],
  ['logo', { width: 50 }, ['logo', '--width', '50']],
  ['logo', { height: 23 }, ['logo', '--height', '23']],
  ['logo', { width: 33 }, ['logo', '--width', '33']],
  ['logo', { width: 70, height: 33, halftone: 'grey' }, ['logo', '--width', '70', '--height', '33',
    '--halftone', 'grey']],
  ['logo', { halftone: 'diffusion', brightness: 5 }, ['logo', '--halftone', 'diffusion',
    '--brightness', '5']],
  ['logo', { halftone: 2, brightness: '1' }, ['logo', '--halftone', '2', '--brightness', '1']],
  ['logo', { colors: ['black', 'red'] }, ['logo', '--colors', 'black,red']],
  ['logo', { colors: 'red,black', halftone: 'grey' }, ['logo', '--colors', 'red,black',
    '--halftone', 'grey']],
  ['logo', { colors: ['0xFF0000'] }, ['logo', '--colors', '0xFF0000']],
  ['logo', { colors: [0x00ff00, 'blue'] }, ['logo', '--colors', '0x00FF00,blue']],
  ['logo', { colors: ['0x123456'] }, ['logo', '--colors', '0x123456']],
  ['resize', { width: 90, height: 7 }, ['resize', '--width', '90', '--height', '7']],
  ['brightness', {}, ['brightness']],
  ['brightness', { level: 1 }, ['brightness', '--level', '1']],
  ['brightness', { level: 4 }, ['brightness', '--level', '4']],
  ['extract', { width: 30, height: 20, keys: ['black'] }, ['extract', '--width', '30',
    '--height', '20', '--keys', 'black']],
  ['extract', { width: 30, height: 20, keys: ['red'], format: 256 }, ['extract', '--width', '30',
    '--height', '20', '--keys', 'red', '--format', '256']],
  ['extract', { width: 30, height: 20, keys: 'red,black', format: '256' }, ['extract', '--width',
    '30', '--height', '20', '--keys', 'red,black', '--format', '256']],
  ['extract', { width: 30, height: 20, keys: ['red'], format: 256, otherIndex: 2 }, ['extract',
    '--width', '30', '--height', '20', '--keys', 'red', '--format', '256', '--other-index', '2']],
  ['extract', { width: 30, height: 20, keys: ['red', 'black'], format: 256, otherIndex: 0x101 },
    ['extract', '--width', '30', '--height', '20', '--keys', 'red,black', '--format', '256',
      '--other-index', '257']],
  ['extract', { width: 30, height: 20, keys: ['0xFF'], otherIndex: 5 }, ['extract', '--width',
    '30', '--height', '20', '--keys', '0xFF', '--other-index', '5']],
];

describe('the wrappers', () => {
  let dz;
  before(async () => {
    dz = await loadModule();
  });

  test('give what the logoimg tool writes for the same options', () => {
    const differences = [];
    for (const source of [picture(), logoBmp()]) {
      for (const [wrapper, options, args] of SAME_AS_CLI) {
        const mine = dz[wrapper](source, options);
        const tool = runCli(args, source);
        if (mine.status !== tool.status || !sameBytes(mine.bytes, tool.bytes)) {
          differences.push(`${wrapper} ${JSON.stringify(options)}: module ${mine.status}, ` +
            `logoimg ${args.join(' ')} ${tool.status}`);
        }
      }
    }
    assert.deepEqual(differences, []);
  });

  test('give the side not asked for in the picture\'s proportions, as the tool does', () => {
    const pixels = (width, height) => dz.bitmapFromPixels({ width, height,
      data: new Uint8ClampedArray(width * height * 4).fill(90) });
    const table = [
      [pixels(100, 33), { width: 50 }, ['logo', '--width', '50'], { width: 50, height: 17 }],
      [pixels(33, 100), { height: 50 }, ['logo', '--height', '50'], { width: 17, height: 50 }],
    ];
    for (const [source, options, args, size] of table) {
      const mine = dz.logo(source, options);
      assert.deepEqual(dz.bitmapSize(mine.bytes), size, JSON.stringify(options));
      assert.ok(sameBytes(mine.bytes, runCli(args, source).bytes), JSON.stringify(options));
    }
    // A side beyond 32 bits: the tool's usage error, a TypeError here.
    assert.throws(() => dz.logo(pixels(1, 2), { width: INT32_MAX }), { name: 'TypeError',
      message: /logo\.width: .*makes the height more than 2147483647; give both width and height/ });
    assert.equal(runCli(['logo', '--width', String(INT32_MAX)], pixels(1, 2)).status, 2);
  });

  test('report a source without a size as the tool does', () => {
    const damaged = new TextEncoder().encode('BM but nothing else');
    assert.deepEqual(dz.logo(damaged, {}), { status: 52, bytes: null });
    assert.equal(runCli(['logo'], damaged).status, 52);
    assert.deepEqual(dz.logo(damaged, { width: 10, height: 10 }), { status: 52, bytes: null });
  });

  test('refuse a wrong option with a TypeError that names it', () => {
    const source = picture();
    const table = [
      ['logo', { width: 0 }, /logo\.width/],
      ['logo', { width: '12px' }, /logo\.width/],
      ['logo', { height: 2 ** 31 }, /logo\.height/],
      ['logo', { colors: [] }, /logo\.colors/],
      ['logo', { colors: ['black', 'red', 'blue'] }, /logo\.colors/],
      ['logo', { colors: ['purple'] }, /logo\.colors: unknown colour "purple"/],
      ['logo', { colors: ['0x'] }, /logo\.colors/],
      ['logo', { colors: ['0x123456789'] }, /logo\.colors/],
      ['logo', { halftone: 'stipple' }, /logo\.halftone/],
      ['logo', { brightness: 6 }, /logo\.brightness/],
      ['logo', { level: 3 }, /logo\.level: unknown option/],
      ['resize', { width: 10 }, /resize\.height/],
      ['resize', {}, /resize\.width/],
      ['brightness', { level: 0 }, /brightness\.level/],
      ['brightness', { brightness: 2 }, /brightness\.brightness: unknown option/],
      ['extract', { width: 5, height: 5 }, /extract\.keys: required/],
      ['extract', { width: 5, height: 5, keys: ['red', 'black'] }, /extract\.keys/],
      ['extract', { width: 5, height: 5, keys: ['red'], format: 8 }, /extract\.format/],
      ['extract', { width: 5, height: 5, keys: ['red'], otherIndex: 0 }, /extract\.otherIndex/],
    ];
    for (const [wrapper, options, message] of table) {
      assert.throws(() => dz[wrapper](source, options), { name: 'TypeError', message },
        `${wrapper} ${JSON.stringify(options)}`);
    }
  });

  test('compose RGBA pixels over white into a 24-bit bitmap', () => {
    // Two pixels, top row first: opaque red over half-transparent blue.
    const file = dz.bitmapFromPixels({ width: 1, height: 2,
      data: Uint8ClampedArray.from([255, 0, 0, 255, 0, 0, 255, 128]) });
    assert.equal(file.length, 62);
    assert.deepEqual([...file.subarray(54)], [255, 127, 127, 0, 0, 0, 255, 0]);
    assert.deepEqual(dz.bitmapSize(file), { width: 1, height: 2 });
    assert.equal(dz.resize(file, { width: 1, height: 2 }).status, 0);
  });
});
