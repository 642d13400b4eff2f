// The logo library in the browser and in Node.
//
//   import loadDedovezir from 'dedovezir';
//   const dz = await loadDedovezir();
//   const { status, bytes } = dz.logo(pngOrBmpBytes, { width: 576, colors: ['black', 'red'] });
//
// `dz.run` calls one of the four exports with a parameter record of exactly the library's
// fields, through the in-memory file system as the exports read and write files. The
// wrappers `logo`, `resize`, `brightness`, `extract`, `encode`, `nvPrint`, `nvDelete` and
// `zplPrint` take
// the logoimg tool's option names (in camelCase: the printer option band-rows is `bandRows`)
// and defaults and run the host layer's jobs (src/host, through host_calls.cpp) on the bytes
// in memory: sources recognised by content (BMP, and PNG where the build has it), weighed
// against a pixel limit before anything is decoded. Every wrapper
// gives `{ status, bytes, message }`: the library's status, a copy of the output's bytes or
// null, and the host's message in words ('' on success). A file the library refuses is a
// status, never an exception; a malformed record or option is a TypeError that names the
// field. Statuses, colour, halftone and printer format names, the printer options, the key
// rule and the defaults are the host's own (`dz.vocabulary`), read once at load. The paper
// and label presets (`paper: '80mm'`, `label: '4x6in'`, `dpi`) and the framing (`align`,
// `init`, `feed`, `cut`) are printer options like the others; with a preset and neither
// `width` nor `height`, `logo` makes the logo the paper's width, or as large as the label
// holds; `presetSize` gives a preset's dots.
import createDedovezirWasm from './dedovezir_wasm.mjs';

const WASM_FILE = 'dedovezir_wasm.wasm';

// Record layout on wasm32: seven 4-byte words, the colour array a 32-bit pointer.
const RECORD_FIELDS = ['width', 'height', 'colorCount', 'colors', 'halftone', 'brightness',
  'pixelFormat'];
const RECORD_BYTES = 4 * RECORD_FIELDS.length;
const INT32_MIN = -0x80000000;
const INT32_MAX = 0x7fffffff;
const UINT32_MAX = 0xffffffff;

const EXPORTS = new Map([
  ['QORLogoImgProc', '_QORLogoImgProc'],
  ['QORLogoImgReSize', '_QORLogoImgReSize'],
  ['QORLogoImgBrightness', '_QORLogoImgBrightness'],
  ['QORLogoImgExtractPix', '_QORLogoImgExtractPix'],
]);
const LOGO_EXPORT = 'QORLogoImgProc';
const EXTRACT_EXPORT = 'QORLogoImgExtractPix';
const EXTRACT_FORMATS = [2, 256];

// Fixed names in the in-memory file system: the library checks the ".bmp" extension.
const WORK_DIR = '/dedovezir';
const SOURCE_PATH = `${WORK_DIR}/source.bmp`;
const DESTINATION_PATH = `${WORK_DIR}/destination.bmp`;

// How many leading bytes sourceFormat hands over: every signature lies well inside them.
const SIGNATURE_BYTES = 64;

function isInteger(value, min, max) {
  return typeof value === 'number' && Number.isInteger(value) && value >= min && value <= max;
}

function deepFreeze(value) {
  if (value !== null && typeof value === 'object') {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

// The JavaScript name of a printer option of the host's: band-rows is bandRows.
function camelCase(name) {
  return name.replace(/-([a-z0-9])/g, (_, letter) => letter.toUpperCase());
}

// "a, b or c".
function choices(names) {
  return names.length < 2 ? names.join('') :
    `${names.slice(0, -1).join(', ')} or ${names[names.length - 1]}`;
}

// Checks a record against the library's fields: every field present, of its type and range,
// nothing else. The colour array must hold every entry that the export can read (the first
// two at most), so the library never reads past it.
function checkRecord(exportName, record) {
  if (record === null || typeof record !== 'object' || Array.isArray(record)) {
    throw new TypeError('record: expected an object with the fields ' + RECORD_FIELDS.join(', '));
  }
  for (const key of Object.keys(record)) {
    if (!RECORD_FIELDS.includes(key)) throw new TypeError(`record.${key}: not a field of the record`);
  }
  for (const field of RECORD_FIELDS) {
    if (!(field in record)) throw new TypeError(`record.${field}: missing`);
  }
  for (const field of ['width', 'height', 'colorCount', 'halftone', 'brightness']) {
    if (!isInteger(record[field], INT32_MIN, INT32_MAX)) {
      throw new TypeError(`record.${field}: expected a signed 32-bit integer`);
    }
  }
  if (!isInteger(record.pixelFormat, 0, UINT32_MAX)) {
    throw new TypeError('record.pixelFormat: expected an unsigned 32-bit integer');
  }
  const { colors } = record;
  if (colors === null) return;
  if (!Array.isArray(colors) || !colors.every((c) => isInteger(c, 0, UINT32_MAX))) {
    throw new TypeError('record.colors: expected null or an array of colour values 0x00BBGGRR');
  }
  const readsColors = exportName === LOGO_EXPORT || exportName === EXTRACT_EXPORT;
  const needed = readsColors && record.colorCount > 0 ? Math.min(record.colorCount, 2) : 0;
  if (colors.length < needed) {
    throw new TypeError(`record.colors: colorCount ${record.colorCount} reads ${needed} ` +
      `entries, the array has ${colors.length}`);
  }
}

function checkSource(source) {
  if (!(source instanceof Uint8Array)) {
    throw new TypeError('source: expected a Uint8Array with the bytes of a picture file');
  }
}

function checkOptions(command, options, known) {
  if (options === undefined) return {};
  if (options === null || typeof options !== 'object' || Array.isArray(options)) {
    throw new TypeError(`${command}: options must be an object`);
  }
  for (const key of Object.keys(options)) {
    if (!known.includes(key) && options[key] !== undefined) {
      throw new TypeError(`${command}.${key}: unknown option (known: ${known.join(', ')})`);
    }
  }
  return options;
}

// A whole number in [min, max]; numbers and decimal strings, as the tool reads its arguments.
function parseWhole(command, name, value, min, max) {
  const number = typeof value === 'string' && /^[+-]?\d+$/.test(value) ? Number(value) : value;
  if (!isInteger(number, min, max)) {
    throw new TypeError(`${command}.${name}: expected a whole number from ${min} to ${max}`);
  }
  return number;
}

// The picture's own size from a bitmap header, or null when the header has none.
export function bitmapSize(bytes) {
  if (bytes.length < 26) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const width = view.getInt32(18, true);
  let height = view.getInt32(22, true);
  if (height < 0 && height !== INT32_MIN) height = -height;
  if (width <= 0 || height <= 0) return null;
  return { width, height };
}

// --- Loading ----------------------------------------------------------------------------

function runsUnderNode() {
  return typeof process === 'object' && typeof process.versions?.node === 'string' &&
    typeof window === 'undefined';
}

async function instantiate() {
  if (runsUnderNode()) {
    // Under Node the loader would fetch a file URL, which Node refuses: read it here.
    const { readFile } = await import('node:fs/promises');
    const wasmBinary = await readFile(new URL(WASM_FILE, import.meta.url));
    return createDedovezirWasm({ wasmBinary });
  }
  return createDedovezirWasm({ locateFile: (name) => new URL(name, import.meta.url).href });
}

function writeUtf16(module, text) {
  const pointer = module._malloc(2 * (text.length + 1));
  const units = new Uint16Array(module.HEAPU8.buffer, pointer, text.length + 1);
  for (let i = 0; i < text.length; ++i) units[i] = text.charCodeAt(i);
  units[text.length] = 0;
  return pointer;
}

function readCString(module, pointer) {
  const heap = module.HEAPU8;
  let end = pointer;
  while (heap[end] !== 0) ++end;
  return new TextDecoder().decode(heap.subarray(pointer, end));
}

function removeIfPresent(fs, path) {
  if (fs.analyzePath(path).exists) fs.unlink(path);
}

export default async function loadDedovezir() {
  const module = await instantiate();
  const fs = module.FS;
  if (!fs.analyzePath(WORK_DIR).exists) fs.mkdir(WORK_DIR);
  // The paths stay for the module's lifetime; growth moves no allocation.
  const sourcePath = writeUtf16(module, SOURCE_PATH);
  const destinationPath = writeUtf16(module, DESTINATION_PATH);

  // --- The host's vocabulary --------------------------------------------------------------

  const vocabularyText = module._DedovezirVocabulary();
  if (vocabularyText === 0) throw new RangeError('not enough memory to load the library');
  const vocabulary = deepFreeze(JSON.parse(readCString(module, vocabularyText)));
  const { defaults } = vocabulary;
  const STATUS = Object.freeze(Object.fromEntries(vocabulary.statuses.map(
    ({ name, code }) => [name.replace(/^LOGOIMG_/, ''), code])));
  const PRINTER_FORMATS = Object.freeze(vocabulary.printers.map(({ name }) => name));
  const colorNames = vocabulary.colors.map(({ name }) => name);
  const stretchChoices = vocabulary.tone.stretch.choices;
  // The printer options by their names here (camelCase), each the host's row.
  const PRINTER_OPTIONS = Object.freeze(Object.fromEntries(vocabulary.printerOptions.map(
    (row) => [camelCase(row.name), row])));
  const printerOptionNames = Object.keys(PRINTER_OPTIONS);
  const optionNameOf = new Map(Object.entries(PRINTER_OPTIONS).map(([name, row]) =>
    [row.name, name]));
  // The option at fault as the caller named it: the host names a printer option its own way.
  const fieldOf = (command) => (field) => `${command}.${optionNameOf.get(field) ?? field}`;

  // A status in words, as the host says it: "MESSAGE (LOGOIMG_ERR_FORMAT, 52)", the message
  // being the status's own words unless given.
  function describeStatus(status, message) {
    const row = vocabulary.statuses.find(({ code }) => code === status);
    const words = message || (row?.words ?? 'the library failed');
    return `${words} (${row?.name ?? 'unknown status'}, ${status})`;
  }

  // --- Calls into the host layer ----------------------------------------------------------

  // Runs `body` with `text` (UTF-8) in wasm memory, as a pointer and a length; no text
  // (undefined) is length -1.
  function withText(text, body) {
    if (text === undefined) return body(0, -1);
    const bytes = new TextEncoder().encode(text);
    const pointer = module._malloc(Math.max(bytes.length, 1));
    if (pointer === 0) throw new RangeError('not enough memory for an option');
    try {
      module.HEAPU8.set(bytes, pointer);
      return body(pointer, bytes.length);
    } finally {
      module._free(pointer);
    }
  }

  const memoryResult = () => ({ status: STATUS.ERR_MEMORY, bytes: null,
    message: vocabulary.statuses.find(({ code }) => code === STATUS.ERR_MEMORY).words });

  // One call of host_calls.cpp with `input` in its room: `steps(call)` chooses options and
  // runs the job. The result as { status, bytes, message }; an option at fault is a
  // TypeError named by `fieldName(field)`.
  function hostCall(input, fieldName, steps) {
    const call = module._DedovezirBeginCall(input.length);
    if (call === 0) return memoryResult();
    try {
      module.HEAPU8.set(input, module._DedovezirCallInput(call) >>> 0);
      steps(call);
      const status = module._DedovezirCallStatus(call);
      const message = readCString(module, module._DedovezirCallMessage(call) >>> 0);
      const field = readCString(module, module._DedovezirCallField(call) >>> 0);
      if (field !== '') throw new TypeError(`${fieldName(field)}: ${message}`);
      if (status !== STATUS.SUCCESS) return { status, bytes: null, message };
      const at = module._DedovezirCallBytes(call) >>> 0;
      // A copy: the call's memory is freed below, and growth would detach a view anyway.
      const bytes = module.HEAPU8.slice(at, at + (module._DedovezirCallLength(call) >>> 0));
      return { status, bytes, message: '' };
    } finally {
      module._DedovezirEndCall(call);
    }
  }

  const EMPTY = new Uint8Array(0);

  const isOffOn = (row) => row.choices?.length === 2 && row.choices[0] === 'off' &&
    row.choices[1] === 'on';

  // The printer options given in `o` (camelCase) as the host's names and texts, in the order
  // given: a string as it is, a whole number as its digits, a boolean as off or on. The host
  // parses and checks the texts; a value of another type is a TypeError here.
  function printerOptionTexts(command, o) {
    const texts = [];
    for (const [name, value] of Object.entries(o)) {
      const row = PRINTER_OPTIONS[name];
      if (row === undefined || value === undefined) continue;
      let text = value;
      if (typeof value === 'number' && 'min' in row && Number.isInteger(value)) {
        text = String(value);
      } else if (typeof value === 'boolean' && isOffOn(row)) {
        text = row.choices[value ? 1 : 0];
      } else if (typeof value !== 'string') {
        const expected = 'min' in row ? `a whole number from ${row.min} to ${row.max}` :
          row.choices ? `${choices(row.choices)}${isOffOn(row) ? ', or a boolean' : ''}` :
            `a string: ${row.rule}`;
        throw new TypeError(`${command}.${name}: expected ${expected}`);
      }
      texts.push([row.name, text]);
    }
    return texts;
  }

  function setPrinterOptions(call, texts) {
    for (const [name, value] of texts) {
      withText(name, (namePointer, nameLength) => withText(value, (valuePointer, valueLength) =>
        module._DedovezirSetPrinterOption(call, namePointer, nameLength, valuePointer,
          valueLength)));
    }
  }

  function choosePrinter(call, printer, key, texts) {
    setPrinterOptions(call, texts);
    withText(printer, (name, nameLength) => withText(key, (keyText, keyLength) =>
      module._DedovezirChoosePrinter(call, name, nameLength, keyText, keyLength)));
  }

  // The print colours `values`, as the caller gave them (`given`), by the host's rules.
  function checkPrintColors(call, values, given) {
    const text = (value) => (typeof value === 'string' ? value :
      `0x${value.toString(16).toUpperCase().padStart(6, '0')}`);
    withText('colors', (option, optionLength) => withText(text(given[0]), (first, firstLength) =>
      withText(given.length > 1 ? text(given[1]) : '', (second, secondLength) =>
        module._DedovezirCheckPrintColors(call, option, optionLength, values.length,
          values[0] >>> 0, first, firstLength, (values[1] ?? 0) >>> 0, second, secondLength))));
  }

  // A colour by the host's rule: a name, "0x" and 1 to 8 hexadecimal digits, or a number.
  function parseColor(command, name, value) {
    if (isInteger(value, 0, UINT32_MAX)) return value;
    if (typeof value === 'string') {
      const color = withText(value, (text, length) => module._DedovezirParseColor(text, length));
      if (color >= 0) return color;
    }
    throw new TypeError(`${command}.${name}: unknown colour ${JSON.stringify(value)} ` +
      `(${colorNames.join(', ')}, or 0x00BBGGRR)`);
  }

  // One or two colours as given: an array, or a comma-separated list as on the command line.
  function colorItems(command, name, value, maxCount) {
    const list = typeof value === 'string' ? value.split(',') : value;
    if (!Array.isArray(list) || list.length < 1 || list.length > maxCount) {
      throw new TypeError(`${command}.${name}: expected ${maxCount === 1 ? 'one colour' :
        'one or two colours'}`);
    }
    return list;
  }

  function parseColorList(command, name, value, maxCount) {
    return colorItems(command, name, value, maxCount).map((c) => parseColor(command, name, c));
  }

  // The logo's method (a name or a number) and tone settings (gamma a number or a name,
  // stretch a boolean or off / on) as text for the host, which parses and checks them and
  // refuses the settings with the exports' methods; not given, the host's defaults.
  function chooseHalftone(call, o) {
    const text = (value) => (value === undefined ? undefined : String(value));
    const stretch = typeof o.stretch === 'boolean' ? stretchChoices[o.stretch ? 1 : 0] :
      text(o.stretch);
    withText(text(o.halftone), (halftone, halftoneLength) => withText(text(o.gamma),
      (gamma, gammaLength) => withText(stretch, (stretchText, stretchLength) =>
        module._DedovezirChooseHalftone(call, halftone, halftoneLength, gamma, gammaLength,
          stretchText, stretchLength))));
  }

  function parseMaxPixels(command, value) {
    return value === undefined ? defaults.maxPixels :
      parseWhole(command, 'maxPixels', value, 1, Number.MAX_SAFE_INTEGER);
  }

  function checkKey(command, key) {
    if (key !== undefined && typeof key !== 'string') {
      throw new TypeError(`${command}.key: the key must be ${vocabulary.keyRule}`);
    }
  }

  // --- The four exports exactly -----------------------------------------------------------

  // Runs `call` with `source` in the file system, each allocation of `sizes` made and freed
  // around it; the destination's bytes, or null, come back beside what `call` returns.
  function withFiles(source, sizes, call) {
    // Files stay between calls: a failed call must not hand back an earlier destination.
    removeIfPresent(fs, DESTINATION_PATH);
    fs.writeFile(SOURCE_PATH, source);
    const pointers = sizes.map((size) => (size === 0 ? 0 : module._malloc(size)));
    try {
      // Views are taken after the last allocation: growing the memory detaches earlier ones.
      const result = call(new DataView(module.HEAPU8.buffer), ...pointers);
      // readFile copies out of the file system: the bytes are the caller's own.
      const bytes = fs.analyzePath(DESTINATION_PATH).exists ? fs.readFile(DESTINATION_PATH) : null;
      return { result, bytes };
    } finally {
      for (const pointer of pointers) if (pointer !== 0) module._free(pointer);
      removeIfPresent(fs, SOURCE_PATH);
      removeIfPresent(fs, DESTINATION_PATH);
    }
  }

  function run(exportName, source, record) {
    const entry = EXPORTS.get(exportName);
    if (entry === undefined) {
      throw new TypeError(`exportName: expected one of ${[...EXPORTS.keys()].join(', ')}`);
    }
    checkSource(source);
    checkRecord(exportName, record);
    const colors = record.colors;
    const colorBytes = colors === null ? 0 : 4 * Math.max(colors.length, 1);
    const { result: status, bytes } = withFiles(source, [RECORD_BYTES, colorBytes],
      (heap, recordPointer, colorsPointer) => {
        if (colors !== null) colors.forEach((c, i) => heap.setUint32(colorsPointer + 4 * i, c >>> 0, true));
        heap.setInt32(recordPointer, record.width, true);
        heap.setInt32(recordPointer + 4, record.height, true);
        heap.setInt32(recordPointer + 8, record.colorCount, true);
        heap.setUint32(recordPointer + 12, colorsPointer, true);
        heap.setInt32(recordPointer + 16, record.halftone, true);
        heap.setInt32(recordPointer + 20, record.brightness, true);
        heap.setUint32(recordPointer + 24, record.pixelFormat >>> 0, true);
        return module[entry](sourcePath, recordPointer, destinationPath);
      });
    return { status, bytes };
  }

  // --- The logoimg tool's commands --------------------------------------------------------

  // logoimg logo: the source's own size unless given (one side given, the other in
  // proportion), black, dbs, brightness 3 (the host's defaults); `gamma` and `stretch` for
  // the tone-keeping methods, as the tool's --gamma and --stretch. With `printer`
  // (and `key` for a format that stores the logo), the logo's printer stream, as
  // `logoimg logo --printer` writes it.
  function logo(source, options) {
    const command = 'logo';
    checkSource(source);
    const o = checkOptions(command, options, ['width', 'height', 'colors', 'halftone', 'gamma',
      'stretch', 'brightness', 'printer', 'key', ...printerOptionNames, 'maxPixels']);
    const width = o.width === undefined ? 0 : parseWhole(command, 'width', o.width, 1, INT32_MAX);
    const height = o.height === undefined ? 0 :
      parseWhole(command, 'height', o.height, 1, INT32_MAX);
    const givenColors = o.colors === undefined ? [defaults.color] :
      colorItems(command, 'colors', o.colors, 2);
    const colors = givenColors.map((c) => parseColor(command, 'colors', c));
    const brightness = parseWhole(command, 'brightness', o.brightness ?? defaults.brightness, 1, 5);
    if (o.printer !== undefined && typeof o.printer !== 'string') {
      throw new TypeError(`${command}.printer: expected one of ${PRINTER_FORMATS.join(', ')}`);
    }
    checkKey(command, o.key);
    const texts = printerOptionTexts(command, o);
    if (o.printer === undefined) {
      const alone = ['key', ...printerOptionNames].find((name) => o[name] !== undefined);
      if (alone !== undefined) {
        throw new TypeError(`${command}.${alone}: given without ${command}.printer`);
      }
    }
    const maxPixels = parseMaxPixels(command, o.maxPixels);
    return hostCall(source, fieldOf(command), (call) => {
      checkPrintColors(call, colors, givenColors);
      chooseHalftone(call, o);
      if (o.printer !== undefined) choosePrinter(call, o.printer, o.key, texts);
      module._DedovezirLogo(call, width, height, colors.length, colors[0] >>> 0,
        (colors[1] ?? 0) >>> 0, brightness, maxPixels);
    });
  }

  // logoimg resize: both sizes required.
  function resize(source, options) {
    const command = 'resize';
    checkSource(source);
    const o = checkOptions(command, options, ['width', 'height', 'maxPixels']);
    const width = parseWhole(command, 'width', o.width, 1, INT32_MAX);
    const height = parseWhole(command, 'height', o.height, 1, INT32_MAX);
    const maxPixels = parseMaxPixels(command, o.maxPixels);
    return hostCall(source, (field) => `${command}.${field}`,
      (call) => module._DedovezirResize(call, width, height, maxPixels));
  }

  // logoimg brightness: the host's default level unless given.
  function brightness(source, options) {
    const command = 'brightness';
    checkSource(source);
    const o = checkOptions(command, options, ['level', 'maxPixels']);
    const level = parseWhole(command, 'level', o.level ?? defaults.brightness, 1, 5);
    const maxPixels = parseMaxPixels(command, o.maxPixels);
    return hostCall(source, (field) => `${command}.${field}`,
      (call) => module._DedovezirBrightness(call, level, maxPixels));
  }

  // logoimg extract: sizes and keys required, format 2 (one key) or 256 (one or two keys);
  // otherIndex, when given, is the colour count, and white stands in for a missing second key.
  function extract(source, options) {
    const command = 'extract';
    checkSource(source);
    const o = checkOptions(command, options, ['width', 'height', 'keys', 'format', 'otherIndex',
      'maxPixels']);
    const width = parseWhole(command, 'width', o.width, 1, INT32_MAX);
    const height = parseWhole(command, 'height', o.height, 1, INT32_MAX);
    const format = typeof o.format === 'string' && /^\d+$/.test(o.format) ? Number(o.format) :
      o.format ?? EXTRACT_FORMATS[0];
    if (!EXTRACT_FORMATS.includes(format)) {
      throw new TypeError(`${command}.format: expected ${choices(EXTRACT_FORMATS.map(String))}`);
    }
    if (o.keys === undefined) throw new TypeError(`${command}.keys: required`);
    const keys = parseColorList(command, 'keys', o.keys, format === 2 ? 1 : 2);
    const colorCount = o.otherIndex === undefined ? keys.length :
      parseWhole(command, 'otherIndex', o.otherIndex, 1, INT32_MAX);
    const white = vocabulary.colors.find(({ name }) => name === 'white').value;
    const maxPixels = parseMaxPixels(command, o.maxPixels);
    return hostCall(source, (field) => `${command}.${field}`,
      (call) => module._DedovezirExtract(call, width, height, colorCount, keys[0] >>> 0,
        (keys[1] ?? white) >>> 0, format, maxPixels));
  }

  // logoimg encode: the printer command stream of a picture (a bitmap of any depth the loader
  // reads, or a PNG where the build has it). White prints nothing; pixels of the second colour
  // (red unless given; 'none' or null for no second plane) print in the second plane, every
  // other pixel in the first.
  function encode(source, options) {
    const command = 'encode';
    checkSource(source);
    const o = checkOptions(command, options, ['printer', 'key', ...printerOptionNames,
      'secondColor', 'maxPixels']);
    if (typeof o.printer !== 'string') {
      throw new TypeError(`${command}.printer: required, one of ${PRINTER_FORMATS.join(', ')}`);
    }
    checkKey(command, o.key);
    const texts = printerOptionTexts(command, o);
    const useSecond = o.secondColor !== 'none' && o.secondColor !== null;
    const second = !useSecond ? 0 : o.secondColor === undefined ? defaults.secondColor :
      parseColor(command, 'secondColor', o.secondColor);
    const secondText = typeof o.secondColor === 'string' ? o.secondColor :
      `0x${second.toString(16).toUpperCase().padStart(6, '0')}`;
    const maxPixels = parseMaxPixels(command, o.maxPixels);
    return hostCall(source, fieldOf(command), (call) => {
      if (useSecond) {
        withText('secondColor', (option, optionLength) => withText(secondText, (text, length) =>
          module._DedovezirCheckSecondColor(call, option, optionLength, second >>> 0, text,
            length)));
      }
      choosePrinter(call, o.printer, o.key, texts);
      module._DedovezirEncode(call, useSecond ? 1 : 0, second >>> 0, maxPixels);
    });
  }

  // logoimg nv-print: the command that prints the logo stored under `key` (the host's
  // default key unless given).
  function nvPrint(options) {
    const command = 'nvPrint';
    const o = checkOptions(command, options, ['key']);
    checkKey(command, o.key);
    return hostCall(EMPTY, (field) => `${command}.${field}`, (call) => withText(o.key,
      (key, keyLength) => module._DedovezirNvPrint(call, key, keyLength)));
  }

  // The dots of a paper preset (`paper`: 58mm, 80mm or 112mm) or a label (`label`:
  // WIDTHxHEIGHT in mm or in) at `dpi` (default 203): { width, height }, the height 0 for
  // paper. Unknown words are a TypeError naming the option, in the host's words.
  function presetSize(options) {
    const command = 'presetSize';
    const o = checkOptions(command, options, ['paper', 'label', 'dpi']);
    for (const name of ['paper', 'label']) {
      if (o[name] !== undefined && typeof o[name] !== 'string') {
        throw new TypeError(`${command}.${name}: expected a string`);
      }
    }
    if (o.dpi !== undefined && !Number.isInteger(o.dpi) && typeof o.dpi !== 'string') {
      throw new TypeError(`${command}.dpi: expected a whole number`);
    }
    const dpi = o.dpi === undefined ? undefined : String(o.dpi);
    const { bytes } = hostCall(EMPTY, (field) => `${command}.${field}`, (call) =>
      withText(o.paper, (paper, paperLength) => withText(o.label, (label, labelLength) =>
        withText(dpi, (dpiText, dpiLength) => module._DedovezirPresetSize(call, paper,
          paperLength, label, labelLength, dpiText, dpiLength)))));
    if (bytes === null) throw new RangeError(`${command}: not enough memory`);
    const words = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    return { width: words.getUint32(0, true), height: words.getUint32(4, true) };
  }

  // logoimg nv-delete: the command that deletes the logo stored under `key`, or with
  // `all: true` every stored logo; one of the two.
  function nvDelete(options) {
    const command = 'nvDelete';
    const o = checkOptions(command, options, ['key', 'all']);
    if (o.all !== undefined && typeof o.all !== 'boolean') {
      throw new TypeError(`${command}.all: expected a boolean`);
    }
    if ((o.key === undefined) === (o.all !== true)) {
      throw new TypeError(`${command}: give key (one stored logo) or all: true (every one)`);
    }
    checkKey(command, o.key);
    return hostCall(EMPTY, (field) => `${command}.${field}`, (call) => withText(o.key,
      (key, keyLength) => module._DedovezirNvDelete(call, key, keyLength)));
  }

  // logoimg zpl-print: the ZPL label that prints the graphic stored under `graphicName`, or
  // with `fragment` its ^XG field alone; the other printer options are the host's to refuse.
  function zplPrint(options) {
    const command = 'zplPrint';
    const o = checkOptions(command, options, printerOptionNames);
    const texts = printerOptionTexts(command, o);
    return hostCall(EMPTY, fieldOf(command), (call) => {
      setPrinterOptions(call, texts);
      module._DedovezirZplPrint(call);
    });
  }

  // A classic bottom-up 24-bit bitmap file of RGBA pixels (rows top first, as a canvas gives
  // them), each laid over white as the host lays a PNG's transparent pixels.
  function bitmapFromPixels(pixels) {
    const { data, width, height } = pixels ?? {};
    if (!isInteger(width, 0, UINT32_MAX) || !isInteger(height, 0, UINT32_MAX)) {
      throw new TypeError('pixels: expected a width and a height in whole pixels');
    }
    if (!(data instanceof Uint8Array || data instanceof Uint8ClampedArray)) {
      throw new TypeError('pixels.data: expected the RGBA bytes in a Uint8Array or Uint8ClampedArray');
    }
    const channels = 4;
    const rowBytes = width * channels;
    if (rowBytes > UINT32_MAX) throw new TypeError('pixels: a row of more than 4 GiB');
    const input = data instanceof Uint8Array ? data :
      new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    const result = hostCall(input, (field) => field,
      (call) => module._DedovezirBitmapFromPixels(call, width, height, rowBytes, channels));
    if (result.status !== STATUS.SUCCESS) throw new RangeError(`pixels: ${result.message}`);
    return result.bytes;
  }

  // The name of the source format ('BMP', 'PNG') that the bytes start with, as the library
  // recognises it, or null: what the wrappers read themselves rather than as a bitmap's
  // header.
  function sourceFormat(bytes) {
    checkSource(bytes);
    const head = bytes.subarray(0, SIGNATURE_BYTES);
    const pointer = module._malloc(Math.max(head.length, 1));
    if (pointer === 0) throw new RangeError('not enough memory for the signature');
    try {
      module.HEAPU8.set(head, pointer);
      const name = module._DedovezirSourceFormat(pointer, head.length) >>> 0;
      return name === 0 ? null : readCString(module, name);
    } finally {
      module._free(pointer);
    }
  }

  return Object.freeze({
    run, logo, resize, brightness, extract, encode, nvPrint, nvDelete, zplPrint, presetSize,
    describeStatus,
    bitmapSize, bitmapFromPixels, sourceFormat, vocabulary, STATUS, PRINTER_FORMATS,
    PRINTER_OPTIONS,
  });
}
