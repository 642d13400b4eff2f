// The wrappers take the logoimg tool's options: each call gives the bytes that the tool writes
// for the same options, on bitmaps and on PNG files, and a wrong option is a TypeError that
// names it. Names and defaults are the library's vocabulary.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';

import { ROOT, generatedPngs, generatedSources, loadModule, pngFile, pictureColour, runCli,
  sameBytes } from './support.mjs';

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
  // The exports' method by name, and the tone-keeping ones with their settings.
  ['logo', { halftone: 'dither' }, ['logo', '--halftone', 'dither']],
  ['logo', { halftone: 'floyd-steinberg', gamma: 'linear', stretch: true }, ['logo',
    '--halftone', 'floyd-steinberg', '--gamma', 'linear', '--stretch', 'on']],
  ['logo', { gamma: 60, stretch: 'on', colors: ['black', 'red'] }, ['logo', '--gamma', '60',
    '--stretch', 'on', '--colors', 'black,red']],
  ['logo', { halftone: 17, gamma: '300', stretch: false, width: 90 }, ['logo', '--halftone', '17',
    '--gamma', '300', '--stretch', 'off', '--width', '90']],
  ['logo', { halftone: 'atkinson', gamma: 'darkness', printer: 'zpl' }, ['logo', '--halftone',
    'atkinson', '--gamma', 'darkness', '--printer', 'zpl']],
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
  // The pixel guard: the picture (64 x 40 or 384 x 240) weighed against the limit.
  ['logo', { maxPixels: 2560 }, ['logo', '--max-pixels', '2560']],
  ['logo', { maxPixels: 2559 }, ['logo', '--max-pixels', '2559']],
  ['resize', { width: 9, height: 7, maxPixels: '92160' }, ['resize', '--width', '9', '--height',
    '7', '--max-pixels', '92160']],
  ['brightness', { maxPixels: 1 }, ['brightness', '--max-pixels', '1']],
  ['extract', { width: 3, height: 2, keys: ['red'], maxPixels: 2559 }, ['extract', '--width', '3',
    '--height', '2', '--keys', 'red', '--max-pixels', '2559']],
];

// A 32-bit bitmap with its colour and alpha masks in a 56-byte information header, of RGBA
// pixels (rows top first, as a canvas holds them).
function alphaBitmap(width, height, rgba) {
  const file = new Uint8Array(70 + 4 * width * height);
  const view = new DataView(file.buffer);
  file.set([0x42, 0x4d]);
  view.setUint32(2, file.length, true);
  view.setUint32(10, 70, true);
  view.setUint32(14, 56, true);
  view.setInt32(18, width, true);
  view.setInt32(22, height, true);
  view.setUint16(26, 1, true);
  view.setUint16(28, 32, true);
  view.setUint32(30, 3, true); // BI_BITFIELDS
  [0xff0000, 0xff00, 0xff, 0xff000000].forEach((mask, i) => view.setUint32(54 + 4 * i, mask, true));
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const [r, g, b, a] = rgba.subarray(4 * ((height - 1 - y) * width + x));
      file.set([b, g, r, a], 70 + 4 * (y * width + x));
    }
  }
  return file;
}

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

  test('lay a bitmap\'s transparent pixels over white as the tool does; the exports read it ' +
    'as opaque', () => {
    const width = 48;
    const height = 30;
    // A dark mark on a transparent black background, with soft edges.
    const rgba = new Uint8Array(4 * width * height);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const inside = x > 10 && x < 38 && y > 6 && y < 24;
        const edge = x === 10 || x === 38 || y === 6 || y === 24;
        rgba.set([40, 20, 80, inside ? 255 : edge ? 128 : 0], 4 * (y * width + x));
      }
    }
    const bmp = alphaBitmap(width, height, rgba);
    const overWhite = dz.bitmapFromPixels({ width, height, data: rgba });
    const mine = dz.logo(bmp, { halftone: 'dither' });
    assert.equal(mine.status, 0);
    assert.ok(sameBytes(mine.bytes, dz.logo(overWhite, { halftone: 'dither' }).bytes));
    assert.ok(sameBytes(mine.bytes, runCli(['logo', '--halftone', 'dither'], bmp).bytes));
    // The export itself: the colours alone, as for the same file without its alpha mask.
    const opaque = bmp.slice();
    new DataView(opaque.buffer).setUint32(66, 0, true);
    const record = { width, height, colorCount: 1, colors: [0], halftone: 1, brightness: 3,
      pixelFormat: 0 };
    const exported = dz.run('QORLogoImgProc', bmp, record);
    assert.equal(exported.status, 0);
    assert.ok(sameBytes(exported.bytes, dz.run('QORLogoImgProc', opaque, record).bytes));
    assert.ok(!sameBytes(exported.bytes, mine.bytes));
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
    // A side beyond 32 bits: the tool's usage error, a TypeError here, in the host's words.
    const beyond = [
      [{ width: INT32_MAX }, pixels(1, 2), ['logo', '--width', String(INT32_MAX)],
        'logo.width: a width of 2147483647 in this picture\'s proportions makes the height more ' +
        'than 2147483647; give both the width and the height'],
      [{ height: INT32_MAX }, pixels(3, 1), ['logo', '--height', String(INT32_MAX)],
        'logo.height: a height of 2147483647 in this picture\'s proportions makes the width more ' +
        'than 2147483647; give both the width and the height'],
    ];
    for (const [options, source, args, message] of beyond) {
      assert.throws(() => dz.logo(source, options), { name: 'TypeError', message });
      assert.equal(runCli(args, source).status, 2);
    }
  });

  test('report a source without a size as the tool does, in the host\'s words', () => {
    const damaged = new TextEncoder().encode('BM but nothing else');
    const refused = { status: 52, bytes: null, message: 'the source is not a supported or intact bitmap' };
    assert.deepEqual(dz.logo(damaged, {}), refused);
    assert.equal(runCli(['logo'], damaged).status, 52);
    assert.deepEqual(dz.logo(damaged, { width: 10, height: 10 }), refused);
    assert.deepEqual(dz.resize(damaged, { width: 10, height: 10 }), refused);
    assert.equal(dz.describeStatus(52, refused.message),
      'the source is not a supported or intact bitmap (LOGOIMG_ERR_FORMAT, 52)');
  });

  test('take the names of the library\'s vocabulary, with the tool\'s meaning', () => {
    const source = picture();
    const { colors, halftones, statuses } = dz.vocabulary;
    // White prints nothing: the tool and the wrappers refuse it as a print colour (the
    // host's CheckPrintColors), as the test below shows.
    const printColors = colors.filter(({ value }) => (value & 0xffffff) !== 0xffffff);
    const table = [
      ...printColors.map(({ name }) => [{ colors: [name] }, ['--colors', name]]),
      ...halftones.flatMap(({ name, value }) => [[{ halftone: name }, ['--halftone', name]],
        [{ halftone: value, colors: ['black', 'red'] }, ['--halftone', String(value), '--colors',
          'black,red']]]),
    ];
    for (const [options, args] of table) {
      const tool = runCli(['logo', ...args], source);
      assert.equal(tool.status, 0);
      assert.ok(sameBytes(dz.logo(source, options).bytes, tool.bytes), JSON.stringify(options));
    }
    for (const { code, name, words } of statuses) {
      assert.equal(dz.STATUS[name.replace('LOGOIMG_', '')], code);
      assert.equal(dz.describeStatus(code), `${words} (${name}, ${code})`);
    }
    assert.deepEqual(dz.PRINTER_FORMATS, dz.vocabulary.printers.map(({ name }) => name));
    assert.equal(dz.describeStatus(99), 'the library failed (unknown status, 99)');
    assert.throws(() => { dz.vocabulary.colors[0].name = 'pink'; }, TypeError);
  });

  test('refuse the print colours the tool refuses, in the host\'s words', () => {
    const source = picture();
    const table = [
      [{ colors: ['white'] }, ['--colors', 'white'],
        'logo.colors: colors \'white\': white is the paper\'s colour and prints nothing; give ' +
        'black, red, green or blue'],
      [{ colors: ['black', 0xffffff] }, ['--colors', 'black,0xFFFFFF'],
        /^logo\.colors: colors '0xFFFFFF': white is the paper's colour/],
      [{ colors: 'red,red' }, ['--colors', 'red,red'],
        'logo.colors: colors gives \'red\' twice; two print colours must differ (or give one)'],
      [{ colors: ['0x123456', 'black'] }, ['--colors', '0x123456,black'],
        /^logo\.colors: colors '0x123456' and 'black' both print as black/],
    ];
    for (const [options, args, message] of table) {
      assert.throws(() => dz.logo(source, options), { name: 'TypeError', message },
        JSON.stringify(options));
      assert.equal(runCli(['logo', ...args], source).status, 2, args.join(' '));
    }
    // An extraction's keys are no print colours: white is a key like any other.
    assert.equal(dz.extract(source, { width: 4, height: 4, keys: ['white'] }).status, 0);
  });

  test('refuse the methods and tone settings the tool refuses, in the host\'s words', () => {
    const source = picture();
    const gamma = 'gamma must be a whole number from 25 to 400 (hundredths; 100 or darkness, ' +
      'ink cover equal to darkness; 220 or linear, linear light), not ';
    const toneOnly = ' is read by the tone-keeping methods only (threshold, bayer, ' +
      'floyd-steinberg, atkinson, jarvis or dbs); ';
    const table = [
      [{ halftone: 'stipple' }, ['--halftone', 'stipple'], 'logo.halftone: halftone must be ' +
        'grey, dither, diffusion, threshold, bayer, floyd-steinberg, atkinson, jarvis or dbs ' +
        '(or 0, 1, 2, 16, 17, 18, 19, 20 or 21), not \'stipple\''],
      [{ halftone: 3 }, ['--halftone', '3'], /^logo\.halftone: halftone must be grey, .*, not '3'$/],
      [{ halftone: true }, ['--halftone', 'true'], /^logo\.halftone: .*, not 'true'$/],
      [{ gamma: 24 }, ['--gamma', '24'], `logo.gamma: ${gamma}'24'`],
      [{ gamma: 400.5 }, ['--gamma', '400.5'], `logo.gamma: ${gamma}'400.5'`],
      [{ gamma: 'Linear' }, ['--gamma', 'Linear'], `logo.gamma: ${gamma}'Linear'`],
      [{ stretch: 'yes' }, ['--stretch', 'yes'], 'logo.stretch: stretch must be off or on, not \'yes\''],
      [{ stretch: 1 }, ['--stretch', '1'], 'logo.stretch: stretch must be off or on, not \'1\''],
      [{ halftone: 'dither', gamma: 100 }, ['--halftone', 'dither', '--gamma', '100'],
        `logo.gamma: gamma${toneOnly}dither keeps the four C functions' pipeline, which has ` +
        'no such setting: leave gamma out or choose one of those methods'],
      [{ halftone: 0, stretch: false }, ['--halftone', '0', '--stretch', 'off'],
        new RegExp(`^logo\\.stretch: stretch${toneOnly.replace(/[()]/g, '\\$&')}grey keeps`)],
      [{ halftone: 'diffusion', gamma: 'linear', stretch: true }, ['--halftone', 'diffusion',
        '--gamma', 'linear', '--stretch', 'on'], /^logo\.gamma: gamma is read by/],
    ];
    for (const [options, args, message] of table) {
      assert.throws(() => dz.logo(source, options), { name: 'TypeError', message },
        JSON.stringify(options));
      const tool = runCli(['logo', ...args], source);
      assert.equal(tool.status, 2, args.join(' '));
      // The same words, under the tool's names of the options.
      let reason = null;
      try {
        dz.logo(source, options);
      } catch (error) {
        reason = error.message.replace(/^logo\.\w+: /, '')
          .replace(/\b(halftone|gamma|stretch)\b/g, (name) => `--${name}`);
      }
      assert.equal(tool.stderr, `logoimg logo: ${reason} (try 'logoimg logo --help')\n`);
    }
  });

  test('a picture beyond the memory is the memory status, and the module goes on', () => {
    const source = picture();
    const result = dz.resize(source, { width: 40000, height: 20000 });
    assert.equal(result.status, 32);
    assert.equal(result.bytes, null);
    assert.match(result.message, /memory/);
    assert.equal(dz.logo(source, {}).status, 0);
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
      ['extract', { width: 5, height: 5, keys: ['red'], format: [2] }, /extract\.format/],
      ['logo', { maxPixels: 0 }, /logo\.maxPixels/],
      ['resize', { width: 5, height: 5, maxPixels: 1.5 }, /resize\.maxPixels/],
      ['logo', { printer: 'escpos' }, /logo\.printer: unknown printer format 'escpos'/],
      ['logo', { printer: 7 }, /logo\.printer/],
      ['logo', { key: 'L1' }, /logo\.key: given without logo\.printer/],
      ['logo', { printer: 'zpl', key: 'L1' }, /logo\.key: a key applies to the printer format escpos-nv only/],
      ['logo', { printer: 'escpos-nv', key: 'L' }, /logo\.key: the key must be/],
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

  test('refuse pixels that make no bitmap, naming them', () => {
    const table = [
      [{ width: 0, height: 2, data: new Uint8Array(8) }, /^pixels: a 0 x 2 picture is empty/],
      [{ width: 2, height: 2, data: new Uint8Array(15) }, /^pixels: the pixels are fewer/],
      [{ width: 2, height: 2, data: [0, 0, 0, 0] }, /^pixels\.data/],
      [{ width: -1, height: 2, data: new Uint8Array(8) }, /^pixels: expected a width/],
      [null, /^pixels: expected a width/],
    ];
    for (const [pixels, message] of table) {
      assert.throws(() => dz.bitmapFromPixels(pixels), { name: 'TypeError', message },
        JSON.stringify(pixels));
    }
  });
});

// The module reads PNG files itself where it was built with its PNG reader (the vocabulary's
// sources name PNG); the tool reads them from a .png source.
const modulePng = (await loadModule()).vocabulary.sources.some(({ name }) => name === 'PNG');

describe('PNG sources', () => {
  let dz;
  before(async () => {
    dz = await loadModule();
  });
  const settings = [
    [{}, []],
    [{ width: 50, colors: 'black,red', halftone: 'diffusion' }, ['--width', '50', '--colors',
      'black,red', '--halftone', 'diffusion']],
    [{ height: 20, halftone: 'grey', brightness: 4 }, ['--height', '20', '--halftone', 'grey',
      '--brightness', '4']],
  ];

  test('a PNG gives the bytes logoimg logo writes for it', { skip: !modulePng &&
    'the module was built without its PNG reader' }, () => {
    const differences = [];
    for (const { name, bytes } of generatedPngs()) {
      assert.equal(dz.sourceFormat(bytes), 'PNG');
      for (const [options, args] of settings) {
        const mine = dz.logo(bytes, options);
        const tool = runCli(['logo', ...args], bytes, 'source.png');
        if (mine.status !== 0 || tool.status !== 0 || !sameBytes(mine.bytes, tool.bytes)) {
          differences.push(`${name} ${JSON.stringify(options)}: module ${mine.status} ` +
            `'${mine.message}', logoimg ${tool.status}`);
        }
      }
    }
    assert.deepEqual(differences, []);
    // The other commands and the printer streams take it too, as its bitmap.
    const { bytes } = generatedPngs().find(({ name }) => name === 'rgba8');
    const bitmap = dz.brightness(bytes, { level: 3 }).bytes;
    assert.ok(sameBytes(bitmap, runCli(['brightness'], bytes, 'source.png').bytes));
    assert.ok(sameBytes(dz.encode(bytes, { printer: 'zpl' }).bytes,
      dz.encode(bitmap, { printer: 'zpl' }).bytes));
  });

  test('a damaged PNG is refused in words, as by the tool', { skip: !modulePng &&
    'the module was built without its PNG reader' }, () => {
    const { bytes } = generatedPngs()[0];
    const table = [
      ['no end', bytes.subarray(0, bytes.length - 40)],
      ['a broken header checksum', Uint8Array.from(bytes, (b, i) => (i === 29 ? b ^ 1 : b))],
    ];
    for (const [name, damaged] of table) {
      const mine = dz.logo(damaged, {});
      assert.equal(mine.status, 52, name);
      assert.match(mine.message, /^the source is not an intact PNG file \(.+\)$/, name);
      assert.equal(runCli(['logo'], damaged, 'source.png').status, 52, name);
    }
    // A header that claims 900 megapixels is weighed before anything is decoded.
    const claims = pngFile({ width: 1, height: 1, colorType: 0, sample: () => [0],
      claims: [30000, 30000] });
    assert.deepEqual(dz.logo(claims, {}), { status: 52, bytes: null, message: 'the source is ' +
      '30000 x 30000 pixels, more than the limit of 100000000; the option maxPixels raises it' });
    assert.equal(runCli(['logo'], claims, 'source.png').status, 52);
  });

  test('without its PNG reader the module refuses a PNG as no bitmap', { skip: modulePng &&
    'the module was built with its PNG reader' }, () => {
    const { bytes } = generatedPngs()[0];
    assert.equal(dz.sourceFormat(bytes), null);
    assert.deepEqual(dz.logo(bytes, {}), { status: 52, bytes: null,
      message: 'the source is not a BMP file' });
  });

  test('canvas pixels as a bitmap give what the tool makes of the same pixels as a PNG', () => {
    const [width, height] = [45, 29];
    const rgba = (x, y) => [...pictureColour(x, y, width, height), (x * 13 + y * 29) & 0xff];
    const data = new Uint8ClampedArray(width * height * 4);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) data.set(rgba(x, y), 4 * (y * width + x));
    }
    const bitmap = dz.bitmapFromPixels({ width, height, data });
    const png = pngFile({ width, height, colorType: 6, sample: rgba });
    for (const [options, args] of settings) {
      const tool = runCli(['logo', ...args], png, 'source.png');
      assert.equal(tool.status, 0, 'logoimg reads PNG (libspng)');
      assert.ok(sameBytes(dz.logo(bitmap, options).bytes, tool.bytes), JSON.stringify(options));
    }
  });
});
