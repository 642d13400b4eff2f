// The preview page: a picture converted by the three halftone methods at the printer's dot
// size, redrawn whenever a setting changes. `window.dedovezir` holds the loaded module.
import loadDedovezir from './dedovezir.mjs';

const HALFTONES = ['grey', 'dither', 'diffusion'];
const METHOD_NAMES = { grey: 'Grey levels', dither: 'Ordered dither', diffusion: 'Error diffusion' };
const MAX_DOTS = 10000;

const $ = (selector) => document.querySelector(selector);
const statusLine = $('#status');
const results = $('#results');

// The picture in use: only a file that converted replaces it, so a refused one keeps the
// last good preview.
let current = null; // { name, bytes, size }
let downloadUrls = [];

function say(text, isError = false) {
  statusLine.textContent = text;
  statusLine.classList.toggle('error', isError);
}

function baseName(name) {
  return name.replace(/\.[^.]*$/, '') || 'logo';
}

function wholeNumber(input) {
  const value = Number(input.value);
  return input.value.trim() !== '' && Number.isInteger(value) && value >= 1 && value <= MAX_DOTS
    ? value : null;
}

// The settings of the controls, or a sentence saying which one is wrong.
function readSettings(size) {
  const choice = $('input[name="width"]:checked').value;
  const width = choice === 'custom' ? wholeNumber($('#custom-width')) : Number(choice);
  if (width === null) return { problem: `the custom width must be a whole number of dots from 1 to ${MAX_DOTS}` };
  let height = width * size.height / size.width;
  if ($('#height').value.trim() !== '') {
    height = wholeNumber($('#height'));
    if (height === null) return { problem: `the height must be empty or a whole number of dots from 1 to ${MAX_DOTS}` };
  }
  height = Math.max(1, Math.round(height));
  const printer = $('#printer').value;
  if (printer === 'escpos-nv' && !/^[ -~]{2}$/.test($('#nv-key').value)) {
    return { problem: 'the key of a stored logo must be two characters from space to ~, such as L1' };
  }
  return {
    width,
    height,
    colors: $('input[name="colors"]:checked').value.split(','),
    brightness: Number($('#brightness').value),
    printer,
    key: printer === 'escpos-nv' ? $('#nv-key').value : undefined,
  };
}

// A file's bytes as a bitmap for the library: a bitmap as it is (the library reads and, if
// need be, refuses it), anything else through the browser's own decoder.
async function bitmapOf(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (bytes.length >= 2 && bytes[0] === 0x42 && bytes[1] === 0x4d) return bytes;
  let picture;
  try {
    picture = await createImageBitmap(file, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  } catch {
    return null;
  }
  const canvas = document.createElement('canvas');
  canvas.width = picture.width;
  canvas.height = picture.height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(picture, 0, 0);
  picture.close();
  return window.dedovezir.bitmapFromPixels(context.getImageData(0, 0, canvas.width, canvas.height));
}

// The three conversions, or the first refusal.
function convert(bytes, settings) {
  const dz = window.dedovezir;
  const outputs = [];
  const started = performance.now();
  for (const halftone of HALFTONES) {
    const { status, bytes: logo } = dz.logo(bytes, {
      width: settings.width, height: settings.height, colors: settings.colors,
      halftone, brightness: settings.brightness,
    });
    if (status !== dz.STATUS.SUCCESS) return { status };
    // The printer's commands for the same dots; a format that cannot take the picture (two
    // colours, too wide) says why instead.
    const printer = dz.encode(logo, { printer: settings.printer, key: settings.key });
    outputs.push({ halftone, logo, printer });
  }
  return { status: dz.STATUS.SUCCESS, outputs, ms: performance.now() - started };
}

function applyZoom() {
  const zoom = Number($('#zoom').value);
  for (const canvas of results.querySelectorAll('canvas')) {
    // One device pixel per printer dot at zoom 1, whatever the screen's pixel ratio.
    canvas.style.width = `${(canvas.width * zoom) / window.devicePixelRatio}px`;
    canvas.style.height = `${(canvas.height * zoom) / window.devicePixelRatio}px`;
  }
}

async function show(name, settings, outputs) {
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
  applyZoom();
  // For whoever waits on the page (the browser test): what the shown results were made with.
  results.dataset.shown = JSON.stringify({ name, ...settings });
}

// Converts `candidate` (or the current picture) with the controls' settings and shows it.
async function update(candidate = current) {
  if (candidate === null) return;
  const settings = readSettings(candidate.size);
  if (settings.problem) {
    say(`Not converted: ${settings.problem}.`, true);
    return;
  }
  const outcome = convert(candidate.bytes, settings);
  if (outcome.status !== 0) {
    const kept = current === null ? '' : ` The preview of ${current.name} stays.`;
    say(`${candidate.name}: ${window.dedovezir.describeStatus(outcome.status)}.${kept}`, true);
    return;
  }
  current = candidate;
  $('#file-name').textContent = `showing ${candidate.name}`;
  await show(candidate.name, settings, outcome.outputs);
  const colours = settings.colors.join(' + ');
  say(`${candidate.name}: ${settings.width} x ${settings.height} dots, ${colours}, brightness ` +
    `${settings.brightness}; three conversions in ${outcome.ms.toFixed(1)} ms.`);
}

async function open(file) {
  const bytes = await bitmapOf(file);
  const kept = current === null ? '' : ` The preview of ${current.name} stays.`;
  if (bytes === null) {
    say(`${file.name}: neither the library nor the browser can read this file as a picture.${kept}`, true);
    return;
  }
  const size = window.dedovezir.bitmapSize(bytes);
  if (size === null) {
    say(`${file.name}: ${window.dedovezir.describeStatus(window.dedovezir.STATUS.ERR_FORMAT)}.${kept}`, true);
    return;
  }
  await update({ name: file.name, bytes, size });
}

// The command that prints the stored logo, for the key in the field.
let nvPrintUrl = null;
function showNvPrint() {
  const link = $('#download-nv-print');
  if (nvPrintUrl !== null) URL.revokeObjectURL(nvPrintUrl);
  nvPrintUrl = null;
  link.removeAttribute('href');
  const key = $('#nv-key').value;
  if (!/^[ -~]{2}$/.test(key)) return;
  const { status, bytes } = window.dedovezir.nvPrint({ key });
  if (status !== 0) return;
  nvPrintUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.href = nvPrintUrl;
}

// One update at a time, in order: drawing is asynchronous, and a slider sends many changes.
let queue = Promise.resolve();
function schedule(task) {
  queue = queue.then(task).catch((error) => say(`Not converted: ${error.message}`, true));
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
  for (const input of [$('#custom-width'), $('#height')]) {
    input.addEventListener('input', () => schedule(() => update()));
  }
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
  $('#printer').addEventListener('change', () => {
    $('#nv-key-label').hidden = $('#printer').value !== 'escpos-nv';
    schedule(() => update());
  });
  $('#nv-key').addEventListener('input', () => {
    showNvPrint();
    schedule(() => update());
  });
  showNvPrint();
}

function makeFigures() {
  const template = $('#result-template');
  for (const halftone of HALFTONES) {
    const figure = template.content.firstElementChild.cloneNode(true);
    figure.dataset.halftone = halftone;
    figure.querySelector('.method').textContent = METHOD_NAMES[halftone];
    results.append(figure);
  }
}

makeFigures();
try {
  window.dedovezir = await loadDedovezir();
  wireControls();
  say('Choose a picture to begin.');
} catch (error) {
  say(`The library could not be loaded: ${error.message}`, true);
}
