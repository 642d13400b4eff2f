// The module's printer streams against the logoimg tool's: `encode` as `logoimg encode` and
// `logo` with a printer as `logoimg logo --printer`, for every format, on logo bitmaps of one
// and two colours and on sources of other depths, and with the formats' options; refusals as
// a status with the host's sentence, or a TypeError that names the option; `nvPrint` as
// `logoimg nv-print`, `zplPrint` as `logoimg zpl-print`.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';

import { BMPSUITE, LOGOIMG, ROOT, generatedSources, loadModule, runCli, sameBytes,
  withTempDir } from './support.mjs';

const logoBmp = () => new Uint8Array(readFileSync(join(ROOT, 'examples/logo.bmp')));

describe('printer streams', () => {
  let dz;
  let sources;
  before(async () => {
    dz = await loadModule();
    const logo = logoBmp();
    sources = [
      ['one-colour logo', dz.logo(logo, { width: 200, height: 125 }).bytes],
      ['black + red logo', dz.logo(logo, { width: 200, height: 125, colors: ['black', 'red'] }).bytes],
      ['red + blue logo', dz.logo(logo, { width: 97, height: 61, colors: ['red', 'blue'],
        halftone: 'diffusion' }).bytes],
      ['24-bit picture', generatedSources().find((s) => s.name === 'gen-24bit-64x40').bytes],
      ['4-bit run-length picture', generatedSources().find((s) => s.name === 'gen-4bit-rle-33x17').bytes],
      ['8-bit suite picture', new Uint8Array(readFileSync(join(BMPSUITE, 'g/pal8.bmp')))],
    ];
  });

  test('encode gives the tool\'s bytes, or its refusal, for every format', () => {
    const variants = [
      [{}, []],
      [{ secondColor: 'none' }, ['--second-color', 'none']],
      [{ secondColor: 'blue' }, ['--second-color', 'blue']],
      [{ secondColor: 0x00ff00 }, ['--second-color', '0x00FF00']],
    ];
    const differences = [];
    let refused = 0;
    for (const [name, source] of sources) {
      for (const printer of dz.PRINTER_FORMATS) {
        for (const [options, args] of variants) {
          const keyed = printer === 'escpos-nv' ? [{ key: 'A~' }, ['--key', 'A~']] : [{}, []];
          const mine = dz.encode(source, { printer, ...options, ...keyed[0] });
          const tool = runCli(['encode', '--printer', printer, ...args, ...keyed[1]], source);
          if (mine.status === 0) {
            if (tool.status !== 0 || !sameBytes(mine.bytes, tool.bytes)) {
              differences.push(`${name} ${printer} ${JSON.stringify(options)}: the tool ${tool.status}`);
            }
          } else {
            ++refused;
            // The tool refuses the same with a usage error and writes nothing.
            if (mine.status !== 18 || tool.status !== 2 || tool.bytes !== null || mine.bytes !== null ||
                !/prints one colour/.test(mine.message)) {
              differences.push(`${name} ${printer} ${JSON.stringify(options)}: module ` +
                `${mine.status} '${mine.message}', the tool ${tool.status}`);
            }
          }
        }
      }
    }
    assert.deepEqual(differences, []);
    assert.ok(refused > 0, 'the one-colour formats refuse the two-colour logos');
  });

  test('logo with a printer gives the tool\'s stream, or its refusal, for every format', () => {
    const differences = [];
    for (const printer of dz.PRINTER_FORMATS) {
      for (const colors of [['black'], ['black', 'red'], ['blue', 'red']]) {
        const keyed = printer === 'escpos-nv' ? [{ key: 'K9' }, ['--key', 'K9']] : [{}, []];
        const options = { width: 150, colors, halftone: 'diffusion', printer, ...keyed[0] };
        const mine = dz.logo(logoBmp(), options);
        const tool = runCli(['logo', '--width', '150', '--colors', colors.join(','), '--halftone',
          'diffusion', '--printer', printer, ...keyed[1]], logoBmp());
        const same = mine.status === 0 ? tool.status === 0 && sameBytes(mine.bytes, tool.bytes) :
          mine.status === 18 && tool.status === 2 && /prints one colour/.test(mine.message);
        if (!same) differences.push(`${printer} ${colors}: module ${mine.status} '${mine.message}', the tool ${tool.status}`);
      }
    }
    assert.deepEqual(differences, []);
  });

  test('a picture beyond a format\'s limit is refused with the limit in words', () => {
    const wide = dz.resize(logoBmp(), { width: 2100, height: 4 }).bytes;
    const table = [
      [() => dz.encode(wide, { printer: 'escpos-graphics', secondColor: 'none' }),
        ['encode', '--printer', 'escpos-graphics', '--second-color', 'none'], wide],
      [() => dz.logo(logoBmp(), { width: 2100, printer: 'escpos-graphics' }),
        ['logo', '--width', '2100', '--printer', 'escpos-graphics'], logoBmp()],
    ];
    for (const [call, args, source] of table) {
      const result = call();
      assert.equal(result.status, 18);
      assert.equal(result.bytes, null);
      assert.match(result.message, /2047 dots across, the picture has 2100/);
      assert.equal(runCli(args, source).status, 2, args.join(' '));
    }
  });

  test('a file the loader refuses keeps its status, with the host\'s words', () => {
    const table = [
      [new Uint8Array(0), /^the source is not a BMP( or PNG)? file$/],
      [logoBmp().subarray(0, 3000), /^the source is not a supported or intact bitmap$/],
    ];
    for (const [bytes, message] of table) {
      const result = dz.encode(bytes, { printer: 'zpl' });
      assert.equal(result.status, 52);
      assert.equal(result.bytes, null);
      assert.match(result.message, message);
      assert.equal(runCli(['encode', '--printer', 'zpl'], bytes).status, 52);
    }
  });

  test('a source beyond maxPixels is refused before it is read, as by the tool', () => {
    const source = sources.find(([name]) => name === '24-bit picture')[1]; // 64 x 40
    for (const [maxPixels, status] of [[2559, 52], [2560, 0]]) {
      const mine = dz.encode(source, { printer: 'zpl', secondColor: 'none', maxPixels });
      const tool = runCli(['encode', '--printer', 'zpl', '--second-color', 'none', '--max-pixels',
        String(maxPixels)], source);
      assert.equal(mine.status, status);
      assert.equal(tool.status, status);
      assert.ok(sameBytes(mine.bytes, tool.bytes));
    }
    assert.match(dz.encode(source, { printer: 'zpl', maxPixels: 2559 }).message,
      /^the source is 64 x 40 pixels, more than the limit of 2559; the option maxPixels raises it$/);
  });

  test('nvPrint gives the tool\'s command', () => {
    for (const key of ['L1', ' ~', 'Zz']) {
      const tool = withTempDir((dir) => {
        execFileSync(LOGOIMG, ['nv-print', '--key', key, join(dir, 'out.bin')]);
        return new Uint8Array(readFileSync(join(dir, 'out.bin')));
      });
      const mine = dz.nvPrint({ key });
      assert.equal(mine.status, 0);
      assert.ok(sameBytes(mine.bytes, tool), key);
    }
    assert.ok(sameBytes(dz.nvPrint().bytes, dz.nvPrint({ key: 'L1' }).bytes));
  });

  test('nvDelete gives the tool\'s command, for a key or for every logo', () => {
    for (const [options, args] of [[{ key: 'Zz' }, ['--key', 'Zz']], [{ all: true }, ['--all']]]) {
      const tool = withTempDir((dir) => {
        execFileSync(LOGOIMG, ['nv-delete', ...args, join(dir, 'out.bin')]);
        return new Uint8Array(readFileSync(join(dir, 'out.bin')));
      });
      const mine = dz.nvDelete(options);
      assert.equal(mine.status, 0);
      assert.ok(sameBytes(mine.bytes, tool), args.join(' '));
    }
    for (const options of [undefined, {}, { key: 'L1', all: true }]) {
      assert.throws(() => dz.nvDelete(options), { name: 'TypeError',
        message: 'nvDelete: give key (one stored logo) or all: true (every one)' });
    }
    assert.throws(() => dz.nvDelete({ key: 'L11' }), { name: 'TypeError',
      message: `nvDelete.key: the key must be ${dz.vocabulary.keyRule}` });
  });

  test('paper and label presets and the framing give the tool\'s bytes', () => {
    assert.deepEqual(dz.presetSize({ paper: '80mm' }), { width: 576, height: 0 });
    assert.deepEqual(dz.presetSize({ paper: '80mm', dpi: 180 }), { width: 512, height: 0 });
    assert.deepEqual(dz.presetSize({ label: '4x6in', dpi: '300' }), { width: 1200, height: 1800 });
    // With neither width nor height the preset sizes the logo, as in the tool.
    const table = [
      [{ printer: 'escpos-raster', paper: '58mm', align: 'center', init: true, feed: 3, cut: true },
        ['--printer', 'escpos-raster', '--paper', '58mm', '--align', 'center', '--init', '--feed',
          '3', '--cut']],
      [{ printer: 'star-line', paper: '80mm', dpi: 180, align: 'right', cut: 'on' },
        ['--printer', 'star-line', '--paper', '80mm', '--dpi', '180', '--align', 'right', '--cut']],
      [{ printer: 'star-raster', paper: '112mm', align: 'center' }, ['--printer', 'star-raster',
        '--paper', '112mm', '--align', 'center']],
      [{ printer: 'zpl', label: '4x0.5in', align: 'right', labelSize: true }, ['--printer', 'zpl',
        '--label', '4x0.5in', '--align', 'right', '--label-size', 'on']],
      [{ printer: 'tspl', label: '100x150mm', dpi: 300, align: 'center' }, ['--printer', 'tspl',
        '--label', '100x150mm', '--dpi', '300', '--align', 'center']],
    ];
    const differences = [];
    for (const [options, args] of table) {
      const mine = dz.logo(logoBmp(), options);
      const tool = runCli(['logo', ...args], logoBmp());
      if (mine.status !== 0 || tool.status !== 0 || !sameBytes(mine.bytes, tool.bytes)) {
        differences.push(`${args.join(' ')}: module ${mine.status} '${mine.message}', ` +
          `the tool ${tool.status}`);
      }
    }
    assert.deepEqual(differences, []);
    // Words the host refuses are TypeErrors naming the option, where the tool exits 2.
    const refused = [
      [() => dz.presetSize({ paper: '76mm' }), 'presetSize.paper: paper is 58mm, 80mm or 112mm, not \'76mm\''],
      [() => dz.presetSize({ label: '4x6', dpi: 203 }), /^presetSize\.label: label is WIDTHxHEIGHT/],
      [() => dz.presetSize({ paper: '80mm', dpi: 250 }), 'presetSize.dpi: dpi is 180, 203 or 300, not \'250\''],
      [() => dz.logo(logoBmp(), { printer: 'escpos-raster', feed: 256 }), /^logo\.feed: feed is a number from 0 to 255/],
      [() => dz.logo(logoBmp(), { printer: 'zpl', cut: true }), /^logo\.cut: cut applies to the printer format/],
      [() => dz.logo(logoBmp(), { printer: 'zpl', paper: '80mm' }), /^logo\.paper: paper is for the receipt formats/],
    ];
    for (const [call, message] of refused) {
      assert.throws(call, { name: 'TypeError', message });
    }
    assert.equal(runCli(['logo', '--printer', 'escpos-raster', '--feed', '256'], logoBmp()).status, 2);
    // A picture wider than the paper is a refusal with the numbers.
    const wide = dz.logo(logoBmp(), { width: 600, printer: 'escpos-raster', paper: '58mm' });
    assert.equal(wide.status, 18);
    assert.match(wide.message, /^the picture is 600 dots across, the paper 384/);
  });

  test('the printer options give the tool\'s bytes, in encode and in logo', () => {
    // [module options, the tool's options]: one or two per format that takes options, and
    // star-raster, which takes none, as it is.
    const table = [
      [{ printer: 'tspl', dpi: 300 }, ['--printer', 'tspl', '--dpi', '300']],
      [{ printer: 'epl2', fragment: true }, ['--printer', 'epl2', '--fragment', 'on']],
      [{ printer: 'cpcl', cpclForm: 'binary', dpi: '152' }, ['--printer', 'cpcl', '--cpcl-form',
        'binary', '--dpi', '152']],
      [{ printer: 'star-raster' }, ['--printer', 'star-raster']],
      [{ printer: 'zpl', compression: 'acs', labelSize: 'on' }, ['--printer', 'zpl',
        '--compression', 'acs', '--label-size', 'on']],
      [{ printer: 'zpl', graphicName: 'E:LOGO' }, ['--printer', 'zpl', '--graphic-name', 'E:LOGO']],
      [{ printer: 'escpos-raster', bandRows: 16 }, ['--printer', 'escpos-raster', '--band-rows',
        '16']],
    ];
    const logo = sources[0][1];
    const differences = [];
    for (const [options, args] of table) {
      const runs = [
        [dz.encode(logo, options), runCli(['encode', ...args], logo)],
        [dz.logo(logoBmp(), { width: 120, ...options }),
          runCli(['logo', '--width', '120', ...args], logoBmp())],
      ];
      for (const [mine, tool] of runs) {
        if (mine.status !== 0 || tool.status !== 0 || !sameBytes(mine.bytes, tool.bytes)) {
          differences.push(`${args.join(' ')}: module ${mine.status} '${mine.message}', ` +
            `the tool ${tool.status}`);
        }
      }
    }
    assert.deepEqual(differences, []);
    assert.ok(!sameBytes(dz.encode(logo, { printer: 'tspl', dpi: 300 }).bytes,
      dz.encode(logo, { printer: 'tspl' }).bytes));
  });

  test('a printer option refused is a TypeError that names it, where the tool exits 2', () => {
    const logo = sources[0][1];
    const table = [
      [{ printer: 'star-raster', fragment: 'on' }, ['--printer', 'star-raster', '--fragment', 'on'],
        'encode.fragment: fragment applies to the printer format zpl, tspl, epl2 or cpcl only; ' +
        'star-raster takes align'],
      [{ printer: 'tspl', dpi: 99 }, ['--printer', 'tspl', '--dpi', '99'],
        'encode.dpi: dpi is a number from 100 to 600, not \'99\''],
      [{ printer: 'cpcl', cpclForm: 'base64' }, ['--printer', 'cpcl', '--cpcl-form', 'base64'],
        'encode.cpclForm: cpcl-form is hex or binary, not \'base64\''],
      [{ printer: 'epl2', compression: 'acs' }, ['--printer', 'epl2', '--compression', 'acs'],
        'encode.compression: compression applies to the printer format zpl only; epl2 takes ' +
        'fragment and align'],
      [{ printer: 'zpl', fragment: true, labelSize: true }, ['--printer', 'zpl', '--fragment', 'on',
        '--label-size', 'on'],
      'encode.labelSize: label-size applies to a whole label, fragment writes none: choose one'],
      [{ printer: 'zpl', graphicName: 'TOOLONGNAME' }, ['--printer', 'zpl', '--graphic-name',
        'TOOLONGNAME'], /^encode\.graphicName: graphic-name must be 1 to 8 letters or digits/],
      [{ printer: 'escpos-raster', secondColor: 'white' }, ['--printer', 'escpos-raster',
        '--second-color', 'white'], /^encode\.secondColor: secondColor 'white': white is the paper/],
    ];
    for (const [options, args, message] of table) {
      assert.throws(() => dz.encode(logo, options), { name: 'TypeError', message },
        JSON.stringify(options));
      const tool = runCli(['encode', ...args], logo);
      assert.equal(tool.status, 2, args.join(' '));
      assert.equal(tool.bytes, null);
    }
    const types = [
      [{ printer: 'tspl', dpi: 300.5 }, /^encode\.dpi: expected a whole number from 100 to 600$/],
      [{ printer: 'tspl', fragment: 1 }, /^encode\.fragment: expected off or on, or a boolean$/],
      [{ printer: 'zpl', compression: true }, /^encode\.compression: expected none, acs or z64$/],
      [{ printer: 'zpl', band_rows: 8 }, /^encode\.band_rows: unknown option/],
    ];
    for (const [options, message] of types) {
      assert.throws(() => dz.encode(logo, options), { name: 'TypeError', message },
        JSON.stringify(options));
    }
    assert.throws(() => dz.logo(logo, { dpi: 300 }), { name: 'TypeError',
      message: 'logo.dpi: given without logo.printer' });
  });

  test('zplPrint gives the tool\'s label, and refuses in the host\'s words', () => {
    const tool = (args) => withTempDir((dir) => {
      execFileSync(LOGOIMG, ['zpl-print', ...args, join(dir, 'out.zpl')]);
      return new Uint8Array(readFileSync(join(dir, 'out.zpl')));
    });
    const table = [
      [{ graphicName: 'LOGO' }, ['--graphic-name', 'LOGO']],
      [{ graphicName: 'E:LOGO.GRF', fragment: true }, ['--graphic-name', 'E:LOGO.GRF', '--fragment',
        'on']],
    ];
    for (const [options, args] of table) {
      const mine = dz.zplPrint(options);
      assert.equal(mine.status, 0);
      assert.ok(sameBytes(mine.bytes, tool(args)), JSON.stringify(options));
    }
    const refusals = [
      [{}, /^zplPrint\.graphicName: the stored graphic's graphic-name is needed/],
      [{ graphicName: 'A.B' }, /^zplPrint\.graphicName: graphic-name must be/],
      [{ graphicName: 'LOGO', compression: 'acs' },
        'zplPrint.compression: the label that prints a stored graphic takes graphic-name and ' +
        'fragment only'],
      [{ graphicName: 'LOGO', key: 'L1' }, /^zplPrint\.key: unknown option/],
    ];
    for (const [options, message] of refusals) {
      assert.throws(() => dz.zplPrint(options), { name: 'TypeError', message },
        JSON.stringify(options));
    }
  });

  test('the printer options are the vocabulary\'s', () => {
    assert.deepEqual(Object.values(dz.PRINTER_OPTIONS), [...dz.vocabulary.printerOptions]);
    assert.deepEqual(Object.keys(dz.PRINTER_OPTIONS), ['dpi', 'bandRows', 'compression',
      'graphicName', 'fragment', 'labelSize', 'cpclForm', 'align', 'init', 'feed', 'cut', 'paper',
      'label']);
  });

  test('wrong options are TypeErrors that name them', () => {
    const source = sources[0][1];
    const table = [
      [{}, /encode\.printer: required/],
      [{ printer: 'escpos' }, new RegExp("encode\\.printer: unknown printer format 'escpos' " +
        `\\(${dz.PRINTER_FORMATS.slice(0, -1).join(', ')} or ${dz.PRINTER_FORMATS.at(-1)}\\)`)],
      [{ printer: 'escpos-nv', key: 'L' }, /encode\.key/],
      [{ printer: 'escpos-nv', key: 'Lé' }, /encode\.key/],
      [{ printer: 'escpos-nv', key: 12 }, /encode\.key/],
      [{ printer: 'zpl', key: 'L1' }, /encode\.key: a key applies to the printer format escpos-nv only/],
      [{ printer: 'escpos-nv', key: 'L1x' }, /encode\.key: the key must be two characters from space/],
      [{ printer: 'zpl', maxPixels: 0 }, /encode\.maxPixels/],
      [{ printer: 'zpl', secondColor: 'pink' }, /encode\.secondColor/],
      [{ printer: 'zpl', colors: ['red'] }, /encode\.colors: unknown option/],
    ];
    for (const [options, message] of table) {
      assert.throws(() => dz.encode(source, options), { name: 'TypeError', message },
        JSON.stringify(options));
    }
    assert.throws(() => dz.nvPrint({ key: 'L11' }), { name: 'TypeError',
      message: `nvPrint.key: the key must be ${dz.vocabulary.keyRule}` });
  });
});
