// The preview page: a picture converted by every halftone method at the printer's dot size,
// redrawn whenever a setting changes: one method large (the library's default until another
// is clicked), every method small beside each other. `window.dedovezir` holds the loaded
// module; the methods, their tone settings, the printer formats with their options and the
// pixel limit are the library's own (its vocabulary). Files whose
// format the library reads (BMP, and PNG where the module has it) go to it as they are; any
// other picture the browser decodes becomes a bitmap of its pixels. Either way a picture of
// more pixels than logoimg takes by default is refused before it is decoded.
import loadDedovezir from './dedovezir.mjs';

const MAX_DOTS = 10000;

// The presets, which the Paper controls give rather than the format's own controls.
const PRESET_OPTIONS = ['paper', 'label', 'dpi'];
// The paper chosen at first: the most common receipt paper.
const FIRST_PAPER = '80mm';

const $ = (selector) => document.querySelector(selector);
const statusLine = $('#status');
const results = $('#results');

// The picture in use: only a file that converted replaces it, so a refused one keeps the
// last good preview.
let current = null; // { name, bytes, read: the library's name of its format, or 'browser' }
let downloadUrls = [];
// The method shown large: the library's default until another one is clicked.
let chosenMethod = null;

function say(text, isError = false) {
  statusLine.textContent = text;
  statusLine.classList.toggle('error', isError);
}

function baseName(name) {
  return name.replace(/\.[^.]*$/, '') || 'logo';
}

// "a, b or c".
function choices(names) {
  return names.length < 2 ? names.join('') :
    `${names.slice(0, -1).join(', ')} or ${names[names.length - 1]}`;
}

// A TypeError's reason without the option's name ("nvPrint.key: ").
function reasonOf(error) {
  return error.message.replace(/^[\w.]+: /, '');
}

// The most pixels a picture may have: logoimg's own limit (its --max-pixels default).
function pixelLimit() {
  return window.dedovezir.vocabulary.defaults.maxPixels;
}

// The limit in words: "100 megapixels".
function limitInWords(limit) {
  return limit % 1e6 === 0 ? `${limit / 1e6} megapixels` : `${limit} pixels`;
}

// The refusal of a picture of `width` x `height` beyond the limit, in the library's words and
// status, or null when it is within the limit.
function beyondLimit(width, height) {
  if (width * height <= pixelLimit()) return null;
  const { describeStatus, STATUS } = window.dedovezir;
  return describeStatus(STATUS.ERR_FORMAT,
    `the source is ${width} x ${height} pixels, more than the limit of ${pixelLimit()}`);
}

// The size the browser finds in a picture's header, before anything is decoded; null when it
// reads no picture there.
async function headerSize(file) {
  const url = URL.createObjectURL(file);
  try {
    const image = new Image();
    image.decoding = 'async';
    await new Promise((resolve, reject) => {
      image.onload = resolve;
      image.onerror = reject;
      image.src = url;
    });
    return { width: image.naturalWidth, height: image.naturalHeight };
  } catch {
    return null;
  } finally {
    URL.revokeObjectURL(url);
  }
}

function printerFormat(name) {
  return window.dedovezir.vocabulary.printers.find((format) => format.name === name);
}

function wholeNumber(input) {
  const value = Number(input.value);
  return input.value.trim() !== '' && Number.isInteger(value) && value >= 1 && value <= MAX_DOTS
    ? value : null;
}

// The key of a stored logo, checked by the library: the reason it is refused, or null.
function keyProblem(key) {
  try {
    window.dedovezir.nvPrint({ key });
    return null;
  } catch (error) {
    if (error instanceof TypeError) return reasonOf(error);
    throw error;
  }
}

// The dots of a preset ({ paper } or { label }) at the dpi typed, or the reason the library
// refuses them.
function presetDots(preset) {
  try {
    return { dots: window.dedovezir.presetSize({ ...preset, dpi: $('#dpi').value.trim() }) };
  } catch (error) {
    if (error instanceof TypeError) return { problem: reasonOf(error) };
    throw error;
  }
}

// Each paper's dots at the dpi typed, beside its name.
function showPaperDots() {
  for (const label of document.querySelectorAll('#papers label')) {
    const { dots } = presetDots({ paper: label.dataset.paper });
    label.querySelector('.dots').textContent = dots ? String(dots.width) : '?';
  }
}

// The chosen format's options as the module takes them (camelCase names, the values as
// text): a number as typed, a box ticked as on or off, a choice, a name unless left empty.
function readPrinterOptions() {
  const { PRINTER_OPTIONS } = window.dedovezir;
  const options = {};
  for (const input of document.querySelectorAll('#printer-options [data-option]')) {
    const { choices } = PRINTER_OPTIONS[input.dataset.option];
    const value = input.type === 'checkbox' ? choices[input.checked ? 1 : 0] : input.value.trim();
    if (value !== '') options[input.dataset.option] = value;
  }
  return options;
}

// The printer options checked by the library before any picture: the reason one is refused,
// or null.
function optionProblem(printer, key, options) {
  try {
    window.dedovezir.encode(new Uint8Array(0), { printer, key, ...options });
    return null;
  } catch (error) {
    if (error instanceof TypeError) return reasonOf(error);
    throw error;
  }
}

function isToneMethod(name) {
  return window.dedovezir.vocabulary.halftones.find((row) => row.name === name).pipeline === 'tone';
}

// The tone settings checked by the library before any picture: the reason one is refused, or
// null. Only the tone-keeping methods read them.
function toneProblem(gamma, stretch) {
  const { halftones } = window.dedovezir.vocabulary;
  const halftone = halftones.find(({ pipeline }) => pipeline === 'tone').name;
  try {
    window.dedovezir.logo(new Uint8Array(0), { halftone, gamma, stretch });
    return null;
  } catch (error) {
    if (error instanceof TypeError) return reasonOf(error);
    throw error;
  }
}

// The settings of the controls, or a sentence saying which one is wrong. No height: the
// library gives the one in the picture's proportions. A paper or a label gives the width (a
// label its height too), and goes to the printer commands of a format printed on it, with
// the dpi.
function readSettings() {
  const choice = $('input[name="width"]:checked').value;
  let width = choice === 'custom' ? wholeNumber($('#custom-width')) : null;
  if (choice === 'custom' && width === null) return { problem: `the custom width must be a whole number of dots from 1 to ${MAX_DOTS}` };
  let paperWidth = 0;
  let labelHeight = 0;
  let preset = {};
  if (choice !== 'custom') {
    preset = choice === 'label' ? { label: $('#label-size').value.trim() } : { paper: choice };
    const { dots, problem } = presetDots(preset);
    if (problem) return { problem };
    width = dots.width;
    paperWidth = dots.width;
    labelHeight = dots.height;
  }
  let height;
  if ($('#height').value.trim() !== '') {
    height = wholeNumber($('#height'));
    if (height === null) return { problem: `the height must be empty or a whole number of dots from 1 to ${MAX_DOTS}` };
  }
  const printer = $('#printer').value;
  const key = printerFormat(printer).takesKey ? $('#nv-key').value : undefined;
  const problem = key === undefined ? null : keyProblem(key);
  if (problem !== null) return { problem };
  // The preset's name first, then the dpi where the stream or the preset takes it.
  const takes = (name) => printerFormat(printer).options.includes(name);
  const [presetName] = Object.keys(preset);
  const presetOptions = takes(presetName) ? preset : {};
  if (!takes(presetName)) {
    paperWidth = 0;
    labelHeight = 0;
  }
  const dpi = takes('dpi') || presetName in presetOptions ? { dpi: $('#dpi').value.trim() } : {};
  const options = { ...dpi, ...presetOptions, ...readPrinterOptions() };
  const optionRefusal = optionProblem(printer, key, options);
  if (optionRefusal !== null) return { problem: optionRefusal };
  const gammaText = $('#gamma').value.trim();
  const stretch = $('#stretch').checked;
  const toneRefusal = toneProblem(gammaText, stretch);
  if (toneRefusal !== null) return { problem: toneRefusal };
  return {
    width,
    height,
    colors: $('input[name="colors"]:checked').value.split(','),
    brightness: Number($('#brightness').value),
    gamma: Number(gammaText),
    stretch,
    printer,
    key,
    options,
    paperWidth,
    labelHeight,
    fitLabel: labelHeight > 0,
  };
}

// A file as the library takes it: { bytes, read }. Its own bytes when the library reads its
// format (the library weighs it against the limit, and if need be refuses it), else a bitmap
// of what the browser's decoder makes of it; { refusal } for a picture the browser reads with
// more pixels than the limit, weighed before it is decoded; null when neither can read it.
async function sourceOf(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const format = window.dedovezir.sourceFormat(bytes);
  if (format !== null) return { bytes, read: format };
  const size = await headerSize(file);
  if (size === null) return null;
  const refusal = beyondLimit(size.width, size.height);
  if (refusal !== null) return { refusal };
  let picture;
  try {
    picture = await createImageBitmap(file, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  } catch {
    return null;
  }
  const decodedRefusal = beyondLimit(picture.width, picture.height);
  if (decodedRefusal !== null) {
    picture.close();
    return { refusal: decodedRefusal };
  }
  const canvas = document.createElement('canvas');
  canvas.width = picture.width;
  canvas.height = picture.height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(picture, 0, 0);
  picture.close();
  const pixels = context.getImageData(0, 0, canvas.width, canvas.height);
  return { bytes: window.dedovezir.bitmapFromPixels(pixels), read: 'browser' };
}

// One conversion per method, or the first refusal; `size` is the logos' size in dots.
function convert(bytes, settings) {
  const dz = window.dedovezir;
  const outputs = [];
  let size = null;
  const started = performance.now();
  let { width, height } = settings;
  // On a label the logo is the largest the label holds: as wide as the label, or as tall
  // when the picture's proportions make it taller than the label.
  if (settings.fitLabel && height === undefined) {
    const { status, bytes: across } = dz.logo(bytes, { width, colors: settings.colors,
      halftone: dz.vocabulary.halftones[0].name, maxPixels: pixelLimit() });
    if (status === dz.STATUS.SUCCESS && dz.bitmapSize(across).height > settings.labelHeight) {
      width = undefined;
      height = settings.labelHeight;
    }
  }
  for (const { name: halftone } of dz.vocabulary.halftones) {
    // The tone settings go to the methods that read them; the others refuse them.
    const tone = isToneMethod(halftone) ? { gamma: settings.gamma, stretch: settings.stretch } : {};
    const { status, bytes: logo, message } = dz.logo(bytes, {
      width, height, colors: settings.colors,
      halftone, brightness: settings.brightness, maxPixels: pixelLimit(), ...tone,
    });
    if (status !== dz.STATUS.SUCCESS) return { status, message };
    size = dz.bitmapSize(logo);
    // The printer's commands for the same dots; a format that cannot take the picture (two
    // colours, too wide) says why instead.
    const printer = dz.encode(logo, { printer: settings.printer, key: settings.key,
      ...settings.options });
    outputs.push({ halftone, logo, printer });
  }
  return { status: dz.STATUS.SUCCESS, outputs, size, ms: performance.now() - started };
}

// The large view at the zoom chosen; the small ones fit their column.
function applyZoom() {
  const zoom = Number($('#zoom').value);
  const canvas = $('#chosen canvas');
  // One device pixel per printer dot at zoom 1, whatever the screen's pixel ratio.
  const px = (dots) => `${(Number(dots) * zoom) / window.devicePixelRatio}px`;
  canvas.style.width = px(canvas.width);
  canvas.style.height = px(canvas.height);
  // The paper's printable width (a label's size) around the logo, placed as it prints.
  const paper = canvas.parentElement;
  const { paperWidth, labelHeight, margin } = paper.dataset;
  const edge = Number(paperWidth ?? 0) > 0;
  paper.classList.toggle('edge', edge);
  paper.classList.toggle('label', edge && Number(labelHeight) > 0);
  paper.style.width = edge ? px(paperWidth) : '';
  paper.style.height = edge && Number(labelHeight) > 0 ? px(labelHeight) : '';
  canvas.style.marginLeft = edge ? px(margin) : '';
}

// The chosen method's result large, as its figure below shows it: the same dots, caption and
// downloads.
function showChosen() {
  const figure = results.querySelector(`[data-halftone="${chosenMethod}"]`);
  const large = $('#chosen');
  const from = figure.querySelector('canvas');
  const canvas = large.querySelector('canvas');
  canvas.width = from.width;
  canvas.height = from.height;
  canvas.getContext('2d').drawImage(from, 0, 0);
  Object.assign(large.querySelector('.paper').dataset, figure.querySelector('.paper').dataset);
  for (const part of ['.method', '.default-mark', '.size', '.summary', '.printer-note']) {
    large.querySelector(part).textContent = figure.querySelector(part).textContent;
  }
  for (const part of ['.download-bitmap', '.download-printer']) {
    const link = figure.querySelector(part);
    const copy = large.querySelector(part);
    copy.textContent = link.textContent;
    copy.download = link.download;
    if (link.href) copy.href = link.href;
    else copy.removeAttribute('href');
  }
  for (const other of results.querySelectorAll('[data-halftone]')) {
    const chosen = other === figure;
    other.classList.toggle('chosen', chosen);
    other.querySelector('.choose').setAttribute('aria-pressed', String(chosen));
  }
  large.dataset.method = chosenMethod;
  large.hidden = false;
  applyZoom();
}

// Dots between the paper's left edge and the logo, as --align places it.
function leftMargin(settings, width) {
  const room = Math.max(0, settings.paperWidth - width);
  const align = settings.options.align;
  return align === 'center' ? Math.floor(room / 2) : align === 'right' ? room : 0;
}

async function show(candidate, settings, outputs) {
  const { name } = candidate;
  for (const url of downloadUrls) URL.revokeObjectURL(url);
  downloadUrls = [];
  for (const { halftone, logo, printer } of outputs) {
    const figure = results.querySelector(`[data-halftone="${halftone}"]`);
    const blob = new Blob([logo], { type: 'image/bmp' });
    const picture = await createImageBitmap(blob);
    const canvas = figure.querySelector('canvas');
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.getContext('2d').drawImage(picture, 0, 0);
    picture.close();
    const paper = figure.querySelector('.paper');
    paper.dataset.paperWidth = String(settings.paperWidth);
    paper.dataset.labelHeight = String(settings.labelHeight);
    paper.dataset.margin = String(leftMargin(settings, canvas.width));
    figure.querySelector('.size').textContent = `${settings.width} x ${settings.height} dots`;
    const link = figure.querySelector('.download-bitmap');
    link.href = URL.createObjectURL(blob);
    const stem = `${baseName(name)}-${halftone}-${settings.width}x${settings.height}`;
    link.download = `${stem}.bmp`;
    downloadUrls.push(link.href);
    const printerLink = figure.querySelector('.download-printer');
    printerLink.textContent = `printer commands (${settings.printer})`;
    if (printer.status === 0) {
      printerLink.href = URL.createObjectURL(new Blob([printer.bytes], { type: 'application/octet-stream' }));
      printerLink.download = `${stem}-${settings.printer}.${settings.printer === 'zpl' ? 'zpl' : 'bin'}`;
      downloadUrls.push(printerLink.href);
      figure.querySelector('.printer-note').textContent = '';
    } else {
      printerLink.removeAttribute('href');
      figure.querySelector('.printer-note').textContent = `No printer commands: ${printer.message}.`;
    }
  }
  showChosen();
  // For whoever waits on the page (the browser test): what the shown results were made with.
  results.dataset.shown = JSON.stringify({ name, read: candidate.read, ...settings });
}

// Converts `candidate` (or the current picture) with the controls' settings and shows it.
async function update(candidate = current) {
  if (candidate === null) return;
  const given = readSettings();
  if (given.problem) {
    say(`Not converted: ${given.problem}.`, true);
    return;
  }
  const outcome = convert(candidate.bytes, given);
  if (outcome.status !== 0) {
    const kept = current === null ? '' : ` The preview of ${current.name} stays.`;
    say(`${candidate.name}: ${window.dedovezir.describeStatus(outcome.status, outcome.message)}.` +
      kept, true);
    return;
  }
  const settings = { ...given, width: outcome.size.width, height: outcome.size.height };
  current = candidate;
  $('#file-name').textContent = `showing ${candidate.name}`;
  await show(candidate, settings, outcome.outputs);
  const colours = settings.colors.join(' + ');
  const done = `${candidate.name}: ${settings.width} x ${settings.height} dots, ${colours}, ` +
    `brightness ${settings.brightness}; ${outcome.outputs.length} conversions in ` +
    `${outcome.ms.toFixed(1)} ms.`;
  // A printer format that cannot take the logos (two colours, too wide) is a refusal too: the
  // status line says so, not only the note under each picture.
  const refused = outcome.outputs.find(({ printer }) => printer.status !== 0);
  if (refused === undefined) {
    say(done);
  } else {
    const { status, message } = refused.printer;
    say(`${done} No printer commands: ${window.dedovezir.describeStatus(status, message)}.`, true);
  }
}

async function open(file) {
  const source = await sourceOf(file);
  const kept = current === null ? '' : ` The preview of ${current.name} stays.`;
  if (source === null) {
    say(`${file.name}: neither the library nor the browser can read this file as a picture.${kept}`, true);
    return;
  }
  if (source.refusal !== undefined) {
    say(`${file.name}: ${source.refusal}.${kept}`, true);
    return;
  }
  await update({ name: file.name, ...source });
}

// The command that prints the stored logo, for the key in the field.
let nvPrintUrl = null;
function showNvPrint() {
  const link = $('#download-nv-print');
  if (nvPrintUrl !== null) URL.revokeObjectURL(nvPrintUrl);
  nvPrintUrl = null;
  link.removeAttribute('href');
  const key = $('#nv-key').value;
  if (keyProblem(key) !== null) return;
  const { status, bytes } = window.dedovezir.nvPrint({ key });
  if (status !== 0) return;
  nvPrintUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.href = nvPrintUrl;
}

// The label that prints the graphic stored under the name in the zpl options, when one is
// given and the library takes it.
let zplPrintUrl = null;
function showZplPrint() {
  const link = $('#download-zpl-print');
  if (zplPrintUrl !== null) URL.revokeObjectURL(zplPrintUrl);
  zplPrintUrl = null;
  link.removeAttribute('href');
  link.hidden = true;
  const { graphicName } = readPrinterOptions();
  if (graphicName === undefined) return;
  let label;
  try {
    label = window.dedovezir.zplPrint({ graphicName });
  } catch (error) {
    if (error instanceof TypeError) return;
    throw error;
  }
  if (label.status !== 0) return;
  zplPrintUrl = URL.createObjectURL(new Blob([label.bytes], { type: 'text/plain' }));
  link.href = zplPrintUrl;
  link.hidden = false;
}

// One update at a time, in order: drawing is asynchronous, and a slider sends many changes.
// The results carry how many are still to run, for whoever waits on the page (the browser
// test): what is shown stays only once none is.
let queue = Promise.resolve();
let pending = 0;
function schedule(task) {
  pending += 1;
  results.dataset.pending = String(pending);
  queue = queue.then(task).catch((error) => say(`Not converted: ${error.message}`, true))
    .finally(() => {
      pending -= 1;
      results.dataset.pending = String(pending);
    });
}

function wireControls() {
  $('#file').addEventListener('change', (event) => {
    const [file] = event.target.files;
    if (file) schedule(() => open(file));
  });
  const drop = $('#drop');
  for (const type of ['dragenter', 'dragover']) {
    drop.addEventListener(type, (event) => {
      event.preventDefault();
      drop.classList.add('over');
    });
  }
  for (const type of ['dragleave', 'drop']) {
    drop.addEventListener(type, () => drop.classList.remove('over'));
  }
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    const [file] = event.dataTransfer.files;
    if (file) schedule(() => open(file));
  });
  // A picture dropped beside the zone must not replace the page.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());

  for (const input of document.querySelectorAll('input[name="width"], input[name="colors"]')) {
    input.addEventListener('change', () => schedule(() => update()));
  }
  for (const input of [$('#custom-width'), $('#height'), $('#label-size')]) {
    input.addEventListener('input', () => schedule(() => update()));
  }
  $('#dpi').addEventListener('input', () => {
    showPaperDots();
    schedule(() => update());
  });
  $('#label-size').addEventListener('focus', () => {
    const label = $('input[name="width"][value="label"]');
    if (!label.checked) {
      label.checked = true;
      schedule(() => update());
    }
  });
  $('#custom-width').addEventListener('focus', () => {
    const custom = $('input[name="width"][value="custom"]');
    if (!custom.checked) {
      custom.checked = true;
      schedule(() => update());
    }
  });
  $('#brightness').addEventListener('input', () => {
    $('#brightness-value').textContent = $('#brightness').value;
    schedule(() => update());
  });
  $('#zoom').addEventListener('change', applyZoom);
  $('#gamma').addEventListener('input', () => schedule(() => update()));
  $('#stretch').addEventListener('change', () => schedule(() => update()));
  // A click on a small result shows it large; nothing is converted again.
  for (const figure of results.querySelectorAll('[data-halftone]')) {
    figure.querySelector('.choose').addEventListener('click', () => {
      chosenMethod = figure.dataset.halftone;
      schedule(async () => {
        if (results.dataset.shown) showChosen();
      });
    });
  }
  $('#printer').addEventListener('change', () => {
    showPrinterFormat();
    schedule(() => update());
  });
  // The options' controls are made anew for each format; their changes bubble up to here.
  for (const type of ['input', 'change']) {
    $('#printer-options').addEventListener(type, (event) => {
      const { target } = event;
      const onInput = target.type === 'number' || target.type === 'text';
      if (onInput !== (type === 'input')) return;
      showZplPrint();
      schedule(() => update());
    });
  }
  $('#nv-key').addEventListener('input', () => {
    showNvPrint();
    schedule(() => update());
  });
  showNvPrint();
}

// A control for a printer option of the library's table: a number input for a range, a check
// box for off and on, a menu for other choices, a text field for a name by its rule (empty:
// not given). Each starts at the option's default and is named by the module's name for it.
function printerOptionControl(name, row) {
  const label = document.createElement('label');
  label.title = row.summary;
  let input;
  if ('min' in row) {
    input = document.createElement('input');
    input.type = 'number';
    input.min = String(row.min);
    input.max = String(row.max);
    input.value = row.default;
  } else if (row.choices?.length === 2 && row.choices[0] === 'off' && row.choices[1] === 'on') {
    input = document.createElement('input');
    input.type = 'checkbox';
    input.checked = row.default === row.choices[1];
  } else if (row.choices) {
    input = document.createElement('select');
    // No default: the stream has none of the option's commands.
    if (row.default === '') input.append(new Option('none', ''));
    for (const choice of row.choices) input.append(new Option(choice, choice));
    input.value = row.default;
  } else {
    input = document.createElement('input');
    input.type = 'text';
    input.size = 12;
    input.placeholder = 'none';
    input.value = row.default;
  }
  input.dataset.option = name;
  input.setAttribute('aria-label', row.name);
  if (input.type === 'checkbox') label.append(input, ` ${row.name}`);
  else label.append(`${row.name} `, input);
  return label;
}

// The chosen format's summary, the key field for a format that stores the logo, and the
// controls of the options the format takes.
function showPrinterFormat() {
  const format = printerFormat($('#printer').value);
  $('#printer-summary').textContent = format.summary;
  $('#nv-key-label').hidden = !format.takesKey;
  const controls = Object.entries(window.dedovezir.PRINTER_OPTIONS)
    .filter(([, row]) => format.options.includes(row.name) && !PRESET_OPTIONS.includes(row.name))
    .map(([name, row]) => printerOptionControl(name, row));
  $('#printer-options').replaceChildren(...controls);
  showZplPrint();
}

// The tone settings' controls: the gamma's range, default and named values, the stretch's
// default, and which methods read them.
function makeToneControls() {
  const { halftones, tone } = window.dedovezir.vocabulary;
  const gamma = $('#gamma');
  gamma.min = String(tone.gamma.min);
  gamma.max = String(tone.gamma.max);
  gamma.value = String(tone.gamma.default);
  $('#gamma-names').replaceChildren(...tone.gamma.names.map(({ name, value }) =>
    new Option(name, String(value))));
  $('#gamma-hint').textContent = `hundredths, ${tone.gamma.min} to ${tone.gamma.max}: ` +
    tone.gamma.names.map(({ name, value, summary }) => `${value} ${name} (${summary})`)
      .join(', ');
  $('#stretch').checked = tone.stretch.default;
  const readers = halftones.filter(({ pipeline }) => pipeline === 'tone').map(({ name }) => name);
  $('#tone-methods').textContent =
    `read by ${readers.slice(0, -1).join(', ')} and ${readers[readers.length - 1]}`;
}

// The parts of the page made from the library's vocabulary: a figure per halftone method,
// the printer format menu, the default key, the formats the library reads.
function makeControls() {
  const { vocabulary } = window.dedovezir;
  const template = $('#result-template');
  const defaultMethod = vocabulary.halftones.find(({ value }) =>
    value === vocabulary.defaults.halftone).name;
  chosenMethod = defaultMethod;
  for (const { name, summary } of vocabulary.halftones) {
    const figure = template.content.firstElementChild.cloneNode(true);
    figure.dataset.halftone = name;
    figure.querySelector('.method').textContent = name;
    figure.querySelector('.default-mark').textContent = name === defaultMethod ? '(default)' : '';
    figure.querySelector('.summary').textContent = summary;
    figure.querySelector('.choose').setAttribute('aria-label', `show ${name} large`);
    results.append(figure);
  }
  $('#chosen').hidden = true;
  makeToneControls();
  const papers = $('#papers');
  for (const { name } of vocabulary.presets.papers) {
    const label = document.createElement('label');
    label.dataset.paper = name;
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = 'width';
    input.value = name;
    input.checked = name === FIRST_PAPER;
    const dots = document.createElement('span');
    dots.className = 'dots';
    label.append(input, ` ${name}: `, dots, ' dots');
    papers.append(label);
  }
  showPaperDots();
  const menu = $('#printer');
  for (const { name, summary } of vocabulary.printers) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = name;
    option.title = summary;
    menu.append(option);
  }
  showPrinterFormat();
  $('#nv-key').value = vocabulary.defaults.key;
  $('#library-formats').textContent = choices(vocabulary.sources.map(({ name }) => name));
  $('#pixel-limit').textContent = limitInWords(pixelLimit());
}

try {
  window.dedovezir = await loadDedovezir();
  makeControls();
  wireControls();
  say('Choose a picture to begin.');
} catch (error) {
  say(`The library could not be loaded: ${error.message}`, true);
}
