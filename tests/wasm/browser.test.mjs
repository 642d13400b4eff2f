// The preview page in Chromium: a picture through the file input, each method's result and
// its printer commands against the logoimg tool's bytes, the default method large and a click
// on any other showing it large, the tone settings of the tone-keeping methods against the
// tool's --gamma and --stretch, one colour and black + red, a printer
// format's refusal on the status line, a PNG (read by the library where the module has its
// PNG reader), a picture only the browser decodes, the controls made from the library's
// vocabulary, a damaged file's status line, and pictures beyond the pixel limit refused in
// words before they are decoded. Saves a screenshot (SCREENSHOT=path, default in the build).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchChromium, openPreview, serveDirectory } from './browser.mjs';
import { LOGOIMG, ROOT, WEB_DIR, loadModule, pngFile, runCli, sameBytes,
  withTempDir } from './support.mjs';

const LOGO = join(ROOT, 'examples/logo.bmp');
const SCREENSHOT = process.env.SCREENSHOT ?? join(WEB_DIR, '..', 'preview.png');
const { vocabulary } = await loadModule();
const HALFTONES = vocabulary.halftones.map(({ name }) => name);
const TONE_METHODS = vocabulary.halftones.filter(({ pipeline }) => pipeline === 'tone')
  .map(({ name }) => name);
const DEFAULT_METHOD = vocabulary.halftones.find(({ value }) =>
  value === vocabulary.defaults.halftone).name;
const MODULE_PNG = vocabulary.sources.some(({ name }) => name === 'PNG');

// A run-length bitmap whose header claims `width` x `height` pixels, and whose stream ends at
// once: a few bytes for a picture of any size.
function claimingBitmap(width, height) {
  const file = Buffer.alloc(54 + 8 + 2);
  file.write('BM', 0, 'latin1');
  file.writeUInt32LE(file.length, 2);
  file.writeUInt32LE(54 + 8, 10);
  file.writeUInt32LE(40, 14);
  file.writeInt32LE(width, 18);
  file.writeInt32LE(height, 22);
  file.writeUInt16LE(1, 26);
  file.writeUInt16LE(8, 28);
  file.writeUInt32LE(1, 30);  // BI_RLE8
  file.writeUInt32LE(2, 46);  // two colour table entries
  file.set([0x00, 0x01], 54 + 8);  // end of bitmap
  return file;
}

// A GIF whose logical screen is `width` x `height` pixels, holding one frame of one pixel.
function claimingGif(width, height) {
  const screen = Buffer.alloc(7);
  screen.writeUInt16LE(width, 0);
  screen.writeUInt16LE(height, 2);
  screen[4] = 0x80;  // a global colour table of two entries
  return Buffer.concat([Buffer.from('GIF89a', 'latin1'), screen,
    Buffer.from([0, 0, 0, 255, 255, 255]),                      // black, white
    Buffer.from([0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0]),              // one 1 x 1 frame
    Buffer.from([0x02, 0x02, 0x44, 0x01, 0x00, 0x3b])]);         // its pixel, the trailer
}

// The logo shown for `halftone`, re-encoded by the browser as `type` (image/png, image/jpeg).
async function reencoded(page, halftone, type) {
  return Buffer.from(await page.evaluate(async ([method, mime]) => {
    const bitmap = await createImageBitmap(await (await fetch(
      document.querySelector(`[data-halftone="${method}"] .download-bitmap`).href)).blob());
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, mime));
    return [...new Uint8Array(await blob.arrayBuffer())];
  }, [halftone, type]));
}

// What the page shows: the settings it last converted with, each method's download.
async function shown(page) {
  return page.evaluate(async () => {
    const figures = [...document.querySelectorAll('#results [data-halftone]')];
    const fetchBytes = async (href) => [...new Uint8Array(await (await fetch(href)).arrayBuffer())];
    const results = {};
    for (const figure of figures) {
      const link = figure.querySelector('.download-bitmap');
      const canvas = figure.querySelector('canvas');
      const printer = figure.querySelector('.download-printer');
      results[figure.dataset.halftone] = {
        bytes: await fetchBytes(link.href), name: link.download,
        canvas: [canvas.width, canvas.height], cssWidth: canvas.getBoundingClientRect().width,
        printer: printer.href ? await fetchBytes(printer.href) : null,
        printerName: printer.download,
        printerNote: figure.querySelector('.printer-note').textContent,
      };
    }
    // The large view: its method, download, size on the screen, and whether its dots are
    // those of that method's figure.
    const large = document.querySelector('#chosen');
    const largeCanvas = large.querySelector('canvas');
    const figure = document.querySelector(`#results [data-halftone="${large.dataset.method}"]`);
    const dotsOf = (canvas) => [...canvas.getContext('2d')
      .getImageData(0, 0, canvas.width, canvas.height).data];
    const chosen = large.hidden ? null : {
      method: large.dataset.method,
      bytes: await fetchBytes(large.querySelector('.download-bitmap').href),
      name: large.querySelector('.download-bitmap').download,
      canvas: [largeCanvas.width, largeCanvas.height],
      cssWidth: largeCanvas.getBoundingClientRect().width,
      caption: large.querySelector('figcaption').textContent.replace(/\s+/g, ' ').trim(),
      sameDots: JSON.stringify(dotsOf(largeCanvas)) ===
        JSON.stringify(dotsOf(figure.querySelector('canvas'))),
      pressed: figures.filter((f) => f.querySelector('.choose').getAttribute('aria-pressed') ===
        'true').map((f) => f.dataset.halftone),
    };
    return { settings: JSON.parse(document.querySelector('#results').dataset.shown ?? 'null'),
      results, chosen, status: document.querySelector('#status').textContent };
  });
}

// The page's large view shows `method` (the default unless another was clicked): its figure's
// bytes and dots, one dot per pixel, the only figure marked as chosen.
function assertChosen(view, method) {
  assert.ok(view.chosen !== null, 'no large view');
  assert.equal(view.chosen.method, method);
  assert.ok(sameBytes(Uint8Array.from(view.chosen.bytes), Uint8Array.from(view.results[method].bytes)),
    `the large view's download is not ${method}'s`);
  assert.equal(view.chosen.name, view.results[method].name);
  assert.ok(view.chosen.sameDots, `the large view does not show ${method}'s dots`);
  assert.deepEqual(view.chosen.canvas, view.results[method].canvas);
  assert.equal(view.chosen.cssWidth, view.chosen.canvas[0]);
  assert.deepEqual(view.chosen.pressed, [method]);
  assert.ok(view.chosen.caption.startsWith(method === DEFAULT_METHOD ? `${method} (default)` : method),
    view.chosen.caption);
}

// Until the page shows results made with `expected` and has no update left to run (a later
// one would replace what is read).
async function waitForShown(page, expected) {
  await page.waitForFunction((want) => {
    const { shown: shownNow, pending } = document.querySelector('#results').dataset;
    if (!shownNow || (pending ?? '0') !== '0') return false;
    const settings = JSON.parse(shownNow);
    return Object.entries(want).every(([k, v]) => JSON.stringify(settings[k]) === JSON.stringify(v));
  }, expected);
}

// Each method's bitmap, and its printer commands when `printerArgs` are given (the page's
// format, as `logoimg logo --printer` writes them); `toneArgs` for the tone-keeping methods
// alone.
function assertSameAsCli(view, cliArgs, source, sourceName, printerArgs, toneArgs = []) {
  for (const halftone of HALFTONES) {
    const args = ['logo', ...cliArgs, '--halftone', halftone,
      ...(TONE_METHODS.includes(halftone) ? toneArgs : [])];
    const tool = runCli(args, source, sourceName);
    assert.equal(tool.status, 0);
    const mine = Uint8Array.from(view.results[halftone].bytes);
    assert.ok(sameBytes(mine, tool.bytes), `${halftone} differs from logoimg ${args.join(' ')}`);
    if (printerArgs === undefined) continue;
    const stream = runCli([...args, ...printerArgs], source, sourceName);
    assert.equal(stream.status, 0);
    assert.ok(view.results[halftone].printer !== null, `${halftone}: no printer commands`);
    assert.ok(sameBytes(Uint8Array.from(view.results[halftone].printer), stream.bytes),
      `${halftone}: the printer commands differ from logoimg ${[...args, ...printerArgs].join(' ')}`);
  }
}

describe('the preview page in Chromium', () => {
  let server;
  let browser;
  let session;
  before(async () => {
    server = await serveDirectory(WEB_DIR);
    browser = await launchChromium();
    session = await openPreview(browser, server.origin);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('the methods and the printer formats are the library\'s own', async () => {
    const controls = await session.page.evaluate(() => ({
      figures: [...document.querySelectorAll('#results [data-halftone]')].map((f) => f.dataset.halftone),
      formats: [...document.querySelectorAll('#printer option')].map((o) => [o.value, o.title]),
      chosen: document.querySelector('#printer').value,
      summary: document.querySelector('#printer-summary').textContent,
      key: document.querySelector('#nv-key').value,
      readByLibrary: document.querySelector('#library-formats').textContent,
      options: [...document.querySelectorAll('#printer-options [data-option]')].map((input) =>
        [input.dataset.option, input.type, input.min, input.max, input.value]),
      papers: [...document.querySelectorAll('#papers label')].map((label) =>
        [label.dataset.paper, label.querySelector('.dots').textContent]),
    }));
    assert.deepEqual(controls.figures, HALFTONES);
    assert.deepEqual(controls.formats, vocabulary.printers.map(({ name, summary }) => [name, summary]));
    assert.equal(controls.chosen, vocabulary.printers[0].name);
    assert.equal(controls.summary, vocabulary.printers[0].summary);
    assert.equal(controls.key, vocabulary.defaults.key);
    assert.equal(controls.readByLibrary, MODULE_PNG ? 'BMP or PNG' : 'BMP');
    // The first format's options, each a control made from its row of the option table: a
    // number field, a box for off and on, a menu of the other choices. The presets (paper,
    // label, dpi) are the Paper controls instead.
    const rows = vocabulary.printerOptions.filter(({ name }) =>
      vocabulary.printers[0].options.includes(name) && !['paper', 'label', 'dpi'].includes(name));
    assert.ok(rows.length > 0);
    assert.deepEqual(controls.options, rows.map(({ name, min, max, choices, default: value }) => {
      const option = name.replace(/-([a-z])/g, (_, c) => c.toUpperCase());
      if (min !== undefined) return [option, 'number', String(min), String(max), value];
      if (choices.join() === 'off,on') return [option, 'checkbox', '', '', 'on'];
      return [option, 'select-one', undefined, undefined, value];
    }));
    // The papers are the library's presets, with their dots at the dpi.
    assert.deepEqual(controls.papers, vocabulary.presets.papers.map(({ name, dots }) =>
      [name, String(dots[vocabulary.presets.dpis.indexOf(vocabulary.presets.defaultDpi)])]));
  });

  test('each method gives the tool\'s bytes, drawn one dot per pixel', async () => {
    const { page } = session;
    await page.setInputFiles('#file', LOGO);
    await waitForShown(page, { name: 'logo.bmp', width: 576, height: 360, colors: ['black'] });
    const view = await shown(page);
    assertSameAsCli(view, ['--width', '576', '--height', '360', '--colors', 'black'],
      readFileSync(LOGO), undefined, ['--printer', 'escpos-raster']);
    for (const halftone of HALFTONES) {
      assert.deepEqual(view.results[halftone].canvas, [576, 360]);
      // Small, side by side.
      assert.ok(view.results[halftone].cssWidth < 576, `${halftone} is not small`);
      assert.equal(view.results[halftone].name, `logo-${halftone}-576x360.bmp`);
      assert.equal(view.results[halftone].printerName, `logo-${halftone}-576x360-escpos-raster.bin`);
    }
    // The default method large, one dot per pixel.
    assertChosen(view, DEFAULT_METHOD);
    assert.equal(view.chosen.cssWidth, 576);
    assert.match(view.status, /^logo\.bmp: 576 x 360 dots, black, brightness 3/);
  });

  test('every method side by side: a click shows it large, and it stays chosen', async () => {
    const { page } = session;
    const waitForChosen = (method) => page.waitForFunction((want) =>
      document.querySelector('#chosen').dataset.method === want &&
      document.querySelector('#results').dataset.pending === '0', method);
    for (const halftone of [...HALFTONES].reverse()) {
      await page.click(`#results [data-halftone="${halftone}"] .choose`);
      await waitForChosen(halftone);
      assertChosen(await shown(page), halftone);
    }
    // Another setting converts again: the chosen method stays large, with its new dots.
    const other = HALFTONES[0];
    await page.fill('#brightness', '4');
    await waitForShown(page, { brightness: 4 });
    const brighter = await shown(page);
    assertChosen(brighter, other);
    assertSameAsCli(brighter, ['--width', '576', '--height', '360', '--colors', 'black',
      '--brightness', '4'], readFileSync(LOGO));
    // The zoom scales the large view alone.
    await page.selectOption('#zoom', '2');
    assert.equal((await shown(page)).chosen.cssWidth, 1152);
    await page.selectOption('#zoom', '1');
    await page.fill('#brightness', '3');
    await page.click(`#results [data-halftone="${DEFAULT_METHOD}"] .choose`);
    await waitForShown(page, { brightness: 3 });
    await waitForChosen(DEFAULT_METHOD);
    assertChosen(await shown(page), DEFAULT_METHOD);
  });

  test('the tone settings go to the tone-keeping methods, as the tool\'s --gamma and ' +
    '--stretch', async () => {
    const { page } = session;
    const controls = await page.evaluate(() => ({
      gamma: ['min', 'max', 'value'].map((k) => document.querySelector('#gamma')[k]),
      names: [...document.querySelectorAll('#gamma-names option')].map((o) => [o.label, o.value]),
      stretch: document.querySelector('#stretch').checked,
    }));
    const { gamma, stretch } = vocabulary.tone;
    assert.deepEqual(controls.gamma, [gamma.min, gamma.max, gamma.default].map(String));
    assert.deepEqual(controls.names, gamma.names.map(({ name, value }) => [name, String(value)]));
    assert.equal(controls.stretch, stretch.default);
    const before = await shown(page);
    await page.fill('#gamma', String(gamma.linearLight));
    await page.check('#stretch');
    await waitForShown(page, { gamma: gamma.linearLight, stretch: true });
    const view = await shown(page);
    assertSameAsCli(view, ['--width', '576', '--height', '360', '--colors', 'black'],
      readFileSync(LOGO), undefined, ['--printer', 'escpos-raster'],
      ['--gamma', String(gamma.linearLight), '--stretch', 'on']);
    for (const halftone of HALFTONES) {
      assert.equal(sameBytes(Uint8Array.from(view.results[halftone].bytes),
        Uint8Array.from(before.results[halftone].bytes)), !TONE_METHODS.includes(halftone),
      `${halftone}: the tone settings are for the tone-keeping methods alone`);
    }
    assertChosen(view, DEFAULT_METHOD);
    // A gamma the library refuses is named in its words, and nothing is converted.
    await page.fill('#gamma', '20');
    await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Not converted'));
    assert.equal((await shown(page)).status, 'Not converted: gamma must be a whole number from ' +
      `${gamma.min} to ${gamma.max} (hundredths; 100 or darkness, ink cover equal to darkness; ` +
      '220 or linear, linear light), not \'20\'.');
    await page.fill('#gamma', String(gamma.default));
    await page.uncheck('#stretch');
    await waitForShown(page, { gamma: gamma.default, stretch: false });
    assertSameAsCli(await shown(page), ['--width', '576', '--height', '360', '--colors', 'black'],
      readFileSync(LOGO));
  });

  test('black + red, another width and brightness', async () => {
    const { page } = session;
    await page.check('input[name="colors"][value="black,red"]');
    await waitForShown(page, { colors: ['black', 'red'] });
    const refused = await shown(page);
    assertSameAsCli(refused, ['--width', '576', '--height', '360', '--colors', 'black,red'],
      readFileSync(LOGO));
    // Raster commands print one colour: the page says so instead of offering a download, and
    // its status line says so as a refusal.
    for (const halftone of HALFTONES) {
      assert.equal(refused.results[halftone].printer, null);
      assert.match(refused.results[halftone].printerNote,
        /^No printer commands: escpos-raster prints one colour: use escpos-graphics/);
    }
    assert.match(refused.status, new RegExp('^logo\\.bmp: 576 x 360 dots, black \\+ red, ' +
      `brightness 3; ${HALFTONES.length} conversions in [\\d.]+ ms\\. No printer commands: ` +
      'escpos-raster prints one colour: use escpos-graphics.* \\(LOGOIMG_ERR_\\w+, \\d+\\)\\.$'));
    assert.ok(await page.locator('#status.error').isVisible());
    await page.selectOption('#printer', 'escpos-graphics');
    await waitForShown(page, { printer: 'escpos-graphics' });
    assert.doesNotMatch((await shown(page)).status, /No printer commands/);
    assert.equal(await page.locator('#status.error').count(), 0);
    assertSameAsCli(await shown(page), ['--width', '576', '--height', '360', '--colors',
      'black,red'], readFileSync(LOGO), undefined, ['--printer', 'escpos-graphics']);

    await page.check('input[name="width"][value="58mm"]');
    await page.fill('#brightness', '4');
    await waitForShown(page, { width: 384, height: 240, brightness: 4 });
    assertSameAsCli(await shown(page), ['--width', '384', '--height', '240', '--colors',
      'black,red', '--brightness', '4'], readFileSync(LOGO));

    await page.check('input[name="width"][value="custom"]');
    await page.fill('#custom-width', '200');
    await page.fill('#height', '50');
    await waitForShown(page, { width: 200, height: 50 });
    assertSameAsCli(await shown(page), ['--width', '200', '--height', '50', '--colors',
      'black,red', '--brightness', '4'], readFileSync(LOGO));
  });

  test('a logo for the printer\'s memory, under a key, and the command that prints it', async () => {
    const { page } = session;
    await page.selectOption('#printer', 'escpos-nv');
    await page.fill('#nv-key', 'K9');
    await waitForShown(page, { printer: 'escpos-nv', key: 'K9' });
    assertSameAsCli(await shown(page), ['--width', '200', '--height', '50', '--colors',
      'black,red', '--brightness', '4'], readFileSync(LOGO), undefined,
    ['--printer', 'escpos-nv', '--key', 'K9']);
    const command = await page.evaluate(async () => [...new Uint8Array(await (await fetch(
      document.querySelector('#download-nv-print').href)).arrayBuffer())]);
    const tool = withTempDir((dir) => {
      execFileSync(LOGOIMG, ['nv-print', '--key', 'K9', join(dir, 'nv.bin')]);
      return new Uint8Array(readFileSync(join(dir, 'nv.bin')));
    });
    assert.ok(sameBytes(Uint8Array.from(command), tool));
    // A key the library refuses is named in its words, and nothing is converted.
    await page.fill('#nv-key', 'K');
    await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Not converted'));
    assert.equal((await shown(page)).status, `Not converted: the key must be ${vocabulary.keyRule}.`);
    await page.fill('#nv-key', 'K9');
    await page.selectOption('#printer', 'escpos-graphics');
  });

  test('a label format and its options: the tool\'s bytes, and a refusal in words', async () => {
    const { page } = session;
    await page.check('input[name="colors"][value="black"]');
    await page.selectOption('#printer', 'tspl');
    // tspl takes fragment (off or on) and align (a menu): a box and a menu; its dpi is the
    // Paper controls' field.
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll(
      '#printer-options [data-option]')].map((input) => [input.dataset.option, input.type])),
    [['fragment', 'checkbox'], ['align', 'select-one']]);
    await page.fill('#dpi', '300');
    await waitForShown(page, { printer: 'tspl', colors: ['black'],
      options: { dpi: '300', fragment: 'off' } });
    assertSameAsCli(await shown(page), ['--width', '200', '--height', '50', '--colors', 'black',
      '--brightness', '4'], readFileSync(LOGO), undefined,
    ['--printer', 'tspl', '--dpi', '300', '--fragment', 'off']);
    await page.check('#printer-options [data-option="fragment"]');
    await waitForShown(page, { printer: 'tspl', options: { dpi: '300', fragment: 'on' } });
    assertSameAsCli(await shown(page), ['--width', '200', '--height', '50', '--colors', 'black',
      '--brightness', '4'], readFileSync(LOGO), undefined,
    ['--printer', 'tspl', '--dpi', '300', '--fragment', 'on']);
    // A value the library refuses is named in its words, and nothing is converted.
    await page.fill('#dpi', '30');
    await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Not converted'));
    assert.equal((await shown(page)).status,
      'Not converted: dpi is a number from 100 to 600, not \'30\'.');
    // zpl with a graphic name: the stream stores it, and the page offers the label that
    // prints it.
    await page.selectOption('#printer', 'zpl');
    await page.fill('#printer-options [data-option="graphicName"]', 'E:LOGO');
    await waitForShown(page, { printer: 'zpl', options: { compression: 'none',
      graphicName: 'E:LOGO', fragment: 'off', labelSize: 'off' } });
    assertSameAsCli(await shown(page), ['--width', '200', '--height', '50', '--colors', 'black',
      '--brightness', '4'], readFileSync(LOGO), undefined,
    ['--printer', 'zpl', '--graphic-name', 'E:LOGO']);
    const label = await page.evaluate(async () => (await (await fetch(
      document.querySelector('#download-zpl-print').href)).text()));
    assert.equal(label, '^XA^FO0,0^XGE:LOGO.GRF,1,1^FS^XZ');
    await page.check('input[name="colors"][value="black,red"]');
    await page.selectOption('#printer', 'escpos-graphics');
  });

  test('a label: the logo fits it, placed by align inside the label\'s edges', async () => {
    const { page } = session;
    await page.fill('#dpi', '203');
    await page.fill('#height', '');
    await page.check('input[name="colors"][value="black"]');
    await page.selectOption('#printer', 'zpl');
    await page.fill('#label-size', '4x0.5in');
    await page.check('input[name="width"][value="label"]');
    await page.selectOption('#printer-options [data-option="align"]', 'right');
    // 812 x 102 dots: the logo (1.6 times as wide as tall) is as tall as the label.
    await waitForShown(page, { printer: 'zpl', width: 163, height: 102, paperWidth: 812,
      labelHeight: 102 });
    assertSameAsCli(await shown(page), ['--width', '163', '--height', '102', '--colors',
      'black', '--brightness', '4'], readFileSync(LOGO), undefined,
    ['--printer', 'zpl', '--label', '4x0.5in', '--align', 'right']);
    const paper = await page.evaluate(() => {
      const box = document.querySelector('#chosen .paper');
      return [box.className, box.dataset.margin, box.dataset.paperWidth];
    });
    assert.deepEqual(paper, ['paper edge label', '649', '812']);
    // A receipt format on paper: the paper's width, the logo centred by the printer.
    await page.selectOption('#printer', 'escpos-raster');
    await page.check('input[name="width"][value="58mm"]');
    await page.selectOption('#printer-options [data-option="align"]', 'center');
    await waitForShown(page, { printer: 'escpos-raster', width: 384, paperWidth: 384 });
    assertSameAsCli(await shown(page), ['--width', '384', '--height', '240', '--colors',
      'black', '--brightness', '4'], readFileSync(LOGO), undefined,
    ['--printer', 'escpos-raster', '--paper', '58mm', '--align', 'center']);
    await page.selectOption('#printer-options [data-option="align"]', '');
    await page.check('input[name="colors"][value="black,red"]');
    await page.selectOption('#printer', 'escpos-graphics');
  });

  test('a screenshot of the preview', async () => {
    const { page } = session;
    await page.fill('#height', '');
    await page.fill('#brightness', '3');
    await page.check('input[name="width"][value="80mm"]');
    await waitForShown(page, { width: 576, height: 360, brightness: 3, colors: ['black', 'red'],
      printer: 'escpos-graphics' });
    mkdirSync(dirname(SCREENSHOT), { recursive: true });
    await page.screenshot({ path: SCREENSHOT, fullPage: true });
  });

  test('a PNG gives the tool\'s bytes, read by the library where it has its PNG reader', async () => {
    const { page } = session;
    // The logo as an opaque PNG, made by the browser's own encoder.
    const buffer = await reencoded(page, 'grey', 'image/png');
    await page.setInputFiles('#file', { name: 'drawn.png', mimeType: 'image/png', buffer });
    await waitForShown(page, { name: 'drawn.png', read: MODULE_PNG ? 'PNG' : 'browser' });
    assertSameAsCli(await shown(page), ['--width', '576', '--height', '360', '--colors',
      'black,red'], buffer, 'drawn.png', ['--printer', 'escpos-graphics']);
  });

  test('a picture only the browser decodes gives the tool\'s bytes for its pixels', async () => {
    const { page } = session;
    const jpeg = await reencoded(page, 'dither', 'image/jpeg');
    await page.setInputFiles('#file', { name: 'drawn.jpg', mimeType: 'image/jpeg', buffer: jpeg });
    await waitForShown(page, { name: 'drawn.jpg', read: 'browser' });
    // The same decoder's pixels, as a PNG for the tool.
    const { width, height, data } = await page.evaluate(async (bytes) => {
      const picture = await createImageBitmap(new Blob([Uint8Array.from(bytes)]),
        { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
      const canvas = document.createElement('canvas');
      canvas.width = picture.width;
      canvas.height = picture.height;
      const context = canvas.getContext('2d', { willReadFrequently: true });
      context.drawImage(picture, 0, 0);
      return { width: canvas.width, height: canvas.height,
        data: [...context.getImageData(0, 0, canvas.width, canvas.height).data] };
    }, [...jpeg]);
    const png = pngFile({ width, height, colorType: 6,
      sample: (x, y) => data.slice(4 * (y * width + x), 4 * (y * width + x) + 4) });
    assertSameAsCli(await shown(page), ['--width', '576', '--colors', 'black,red'], png,
      'pixels.png', ['--printer', 'escpos-graphics']);
  });

  test('a damaged file is named in words and the last good preview stays', async () => {
    const { page } = session;
    const before = await shown(page);
    const damaged = readFileSync(LOGO).subarray(0, 5000);
    await page.setInputFiles('#file', { name: 'damaged.bmp', mimeType: 'image/bmp', buffer: damaged });
    await page.waitForFunction(() => document.querySelector('#status').textContent.includes('damaged.bmp'));
    const after = await shown(page);
    assert.equal(after.status, 'damaged.bmp: the source is not a supported or intact bitmap ' +
      '(LOGOIMG_ERR_FORMAT, 52). The preview of drawn.jpg stays.');
    assert.ok(await page.locator('#status.error').isVisible());
    assert.deepEqual(after.settings, before.settings);
    assert.deepEqual(after.results.grey.bytes, before.results.grey.bytes);

    const text = Buffer.from('this is no picture');
    await page.setInputFiles('#file', { name: 'notes.txt', mimeType: 'text/plain', buffer: text });
    await page.waitForFunction(() => document.querySelector('#status').textContent.includes('notes.txt'));
    assert.match((await shown(page)).status, /notes\.txt: neither the library nor the browser can read/);
  });

  test('a picture beyond the pixel limit is refused in words, by the library or before the ' +
    'browser decodes it', async () => {
    const { page } = session;
    const limit = vocabulary.defaults.maxPixels;
    assert.equal(await page.locator('#pixel-limit').textContent(), `${limit / 1e6} megapixels`);
    // The status line and the settings of what is shown, without the pictures' bytes.
    const glance = () => page.evaluate(() => ({
      status: document.querySelector('#status').textContent,
      settings: document.querySelector('#results').dataset.shown,
    }));
    const before = await glance();
    const cases = [
      // A run-length bitmap of a few bytes whose header claims 20000 x 5001 pixels: the
      // library weighs its header.
      { name: 'big.bmp', mimeType: 'image/bmp', buffer: claimingBitmap(20000, 5001),
        words: `the source is 20000 x 5001 pixels, more than the limit of ${limit}; the option ` +
          'maxPixels raises it (LOGOIMG_ERR_FORMAT, 52)' },
      // A GIF whose screen is 10001 x 10000 pixels: the page weighs the browser's header.
      { name: 'huge.gif', mimeType: 'image/gif', buffer: claimingGif(10001, 10000),
        words: `the source is 10001 x 10000 pixels, more than the limit of ${limit} ` +
          '(LOGOIMG_ERR_FORMAT, 52)' },
    ];
    for (const { name, mimeType, buffer, words } of cases) {
      await page.setInputFiles('#file', { name, mimeType, buffer });
      await page.waitForFunction((file) => document.querySelector('#status').textContent
        .startsWith(`${file}:`), name);
      const after = await glance();
      assert.equal(after.status, `${name}: ${words}. The preview of drawn.jpg stays.`);
      assert.ok(await page.locator('#status.error').isVisible());
      assert.deepEqual(after.settings, before.settings);
    }
  });

  test('nothing was asked of any other server and no script failed', () => {
    assert.deepEqual(session.foreign, []);
    assert.deepEqual(session.errors, []);
  });
});
