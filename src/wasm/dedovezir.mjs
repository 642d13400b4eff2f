// The logo library in the browser and in Node.
//
//   import loadDedovezir from 'dedovezir';
//   const dz = await loadDedovezir();
//   const { status, bytes } = dz.logo(bmpBytes, { width: 576, height: 360, colors: ['black', 'red'] });
//
// `dz.run` calls one of the four exports with a parameter record of exactly the library's
// fields; the wrappers `logo`, `resize`, `brightness` and `extract` take the logoimg tool's
// option names and defaults, and `encode` and `nvPrint` make printer command streams as
// `logoimg encode` and `logoimg nv-print` do. Every call gives `{ status, bytes }`: the library's status and
// a copy of the destination file, or null when nothing was written. A file the library
// refuses is a status, never an exception; a malformed record or option is a TypeError that
// names the field.
import createDedovezirWasm from './dedovezir_wasm.mjs';

const WASM_FILE = 'dedovezir_wasm.wasm';

export const STATUS = Object.freeze({
  SUCCESS: 0,
  ERR_SOURCE: 17,
  ERR_PARAM: 18,
  ERR_DEST: 19,
  ERR_MEMORY: 32,
  ERR_CREATE: 51,
  ERR_FORMAT: 52,
});

const STATUS_TEXT = new Map([
  [0, ['LOGOIMG_SUCCESS', 'done']],
  [17, ['LOGOIMG_ERR_SOURCE', 'the source cannot be read']],
  [18, ['LOGOIMG_ERR_PARAM', 'the library refused the parameters']],
  [19, ['LOGOIMG_ERR_DEST', 'no destination given']],
  [32, ['LOGOIMG_ERR_MEMORY', 'not enough memory for the image']],
  [51, ['LOGOIMG_ERR_CREATE', 'the result cannot be written']],
  [52, ['LOGOIMG_ERR_FORMAT', 'the file is not a supported or intact bitmap']],
]);

// A status in words, as the logoimg tool says it: "the file is not ... (LOGOIMG_ERR_FORMAT, 52)".
export function describeStatus(status) {
  const [name, text] = STATUS_TEXT.get(status) ?? ['unknown status', 'the library failed'];
  return `${text} (${name}, ${status})`;
}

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

// The printer formats of `encode`, and the codes with which the encoder refuses arguments.
export const PRINTER_FORMATS = Object.freeze(['escpos-raster', 'escpos-column',
  'escpos-graphics', 'escpos-nv', 'star-line', 'zpl']);
const UNKNOWN_PRINTER = -1;
const BAD_KEY = -2;
const KEY_WITHOUT_NV = -3;
const KEY_RULE = 'expected two characters from space to \'~\', such as L1';
const MESSAGE_BYTES = 512;

// Fixed names in the in-memory file system: the library checks the ".bmp" extension.
const WORK_DIR = '/dedovezir';
const SOURCE_PATH = `${WORK_DIR}/source.bmp`;
const DESTINATION_PATH = `${WORK_DIR}/destination.bmp`;

function isInteger(value, min, max) {
  return typeof value === 'number' && Number.isInteger(value) && value >= min && value <= max;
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
    throw new TypeError('source: expected a Uint8Array with the bytes of a bitmap file');
  }
}

// --- The logoimg tool's options ---------------------------------------------------------

const COLOR_NAMES = new Map([
  ['black', 0x000000], ['white', 0xffffff], ['red', 0x0000ff], ['green', 0x00ff00],
  ['blue', 0xff0000],
]);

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

function parseColor(command, name, value) {
  if (typeof value === 'number' && isInteger(value, 0, UINT32_MAX)) return value;
  if (typeof value === 'string') {
    if (COLOR_NAMES.has(value)) return COLOR_NAMES.get(value);
    if (/^0[xX][0-9a-fA-F]{1,8}$/.test(value)) return Number.parseInt(value.slice(2), 16);
  }
  throw new TypeError(`${command}.${name}: unknown colour ${JSON.stringify(value)} ` +
    '(black, white, red, green, blue, or 0x00BBGGRR)');
}

// The side not given, in the source's proportions, as logoimg logo computes it: rounded half
// up, at least 1, in exact integers (the products pass 2^53).
function inProportion(command, name, given, ownGiven, ownOther) {
  const other = (2n * BigInt(given) * BigInt(ownOther) + BigInt(ownGiven)) / (2n * BigInt(ownGiven));
  if (other > BigInt(INT32_MAX)) {
    throw new TypeError(`${command}.${name}: ${given} in this picture's proportions makes the ` +
      `${name === 'width' ? 'height' : 'width'} more than ${INT32_MAX}; give both width and height`);
  }
  return other < 1n ? 1 : Number(other);
}

// One or two colours: an array, or a comma-separated list as on the command line.
function parseColorList(command, name, value, maxCount) {
  const list = typeof value === 'string' ? value.split(',') : value;
  if (!Array.isArray(list) || list.length < 1 || list.length > maxCount) {
    throw new TypeError(`${command}.${name}: expected ${maxCount === 1 ? 'one colour' :
      'one or two colours'}`);
  }
  return list.map((c) => parseColor(command, name, c));
}

const HALFTONES = new Map([
  ['grey', 0], ['0', 0], [0, 0],
  ['dither', 1], ['1', 1], [1, 1],
  ['diffusion', 2], ['2', 2], [2, 2],
]);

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

// A classic bottom-up 24-bit bitmap file of RGBA pixels (top row first, as a canvas gives
// them), each composed over white as the tool does with a PNG source.
export function bitmapFromPixels({ data, width, height }) {
  if (!isInteger(width, 1, INT32_MAX) || !isInteger(height, 1, INT32_MAX)) {
    throw new TypeError('pixels: expected a width and a height of 1 or more');
  }
  if (!(data instanceof Uint8Array || data instanceof Uint8ClampedArray) ||
      data.length !== width * height * 4) {
    throw new TypeError('pixels.data: expected width x height x 4 bytes of RGBA');
  }
  const stride = (3 * width + 3) & ~3;
  const pixelBytes = stride * height;
  if (54 + pixelBytes > UINT32_MAX) throw new RangeError('pixels: the bitmap would exceed 4 GiB');
  const file = new Uint8Array(54 + pixelBytes);
  const header = new DataView(file.buffer);
  file[0] = 0x42; // bfType "BM"
  file[1] = 0x4d;
  header.setUint32(2, file.length, true); // bfSize
  header.setUint32(10, 54, true); // bfOffBits: no colour table
  header.setUint32(14, 40, true); // biSize: classic header
  header.setInt32(18, width, true); // biWidth
  header.setInt32(22, height, true); // biHeight > 0: bottom-up
  header.setUint16(26, 1, true); // biPlanes
  header.setUint16(28, 24, true); // biBitCount
  header.setUint32(34, pixelBytes, true); // biSizeImage
  const overWhite = (channel, alpha) =>
    Math.floor((channel * alpha + 255 * (255 - alpha) + 127) / 255);
  for (let y = 0; y < height; ++y) {
    let out = 54 + (height - 1 - y) * stride;
    let at = y * width * 4;
    for (let x = 0; x < width; ++x, at += 4, out += 3) {
      const alpha = data[at + 3];
      file[out] = overWhite(data[at + 2], alpha);
      file[out + 1] = overWhite(data[at + 1], alpha);
      file[out + 2] = overWhite(data[at], alpha);
    }
  }
  return file;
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

// A zero-terminated string for the encoder: names and keys are ASCII; anything else would
// not match a format or a key, and is refused there.
function ascii(text) {
  const bytes = new Uint8Array(text.length + 1);
  for (let i = 0; i < text.length; ++i) {
    const code = text.charCodeAt(i);
    bytes[i] = code > 0 && code < 0x80 ? code : 0x7f;
  }
  return bytes;
}

function readCString(heap, pointer) {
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

  // Runs `call` with `source` (or no source) in the file system, each allocation of
  // `sizes` made and freed around it; the destination's bytes, or null, come back beside
  // what `call` returns.
  function withFiles(source, sizes, call) {
    // Files stay between calls: a failed call must not hand back an earlier destination.
    removeIfPresent(fs, DESTINATION_PATH);
    if (source !== null) fs.writeFile(SOURCE_PATH, source);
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

  // The printer encoder's answer as { status, bytes, message }: arguments it refuses are
  // TypeErrors, the rest as the library's statuses with a sentence.
  function printerResult(command, code, bytes, message) {
    if (code === UNKNOWN_PRINTER) {
      throw new TypeError(`${command}.printer: expected one of ${PRINTER_FORMATS.join(', ')}`);
    }
    if (code === BAD_KEY) throw new TypeError(`${command}.key: ${KEY_RULE}`);
    if (code === KEY_WITHOUT_NV) throw new TypeError(`${command}.key: applies to printer escpos-nv only`);
    const text = code === STATUS.SUCCESS ? '' : message || describeStatus(code);
    return { status: code, bytes: code === STATUS.SUCCESS ? bytes : null, message: text };
  }

  // logoimg encode: the printer command stream of a bitmap of any depth the loader reads.
  // White prints nothing; pixels of the second colour (red unless given; 'none' for no
  // second plane) print in the second plane, every other pixel in the first.
  function encode(source, options) {
    const command = 'encode';
    checkSource(source);
    const o = checkOptions(command, options, ['printer', 'key', 'secondColor']);
    if (typeof o.printer !== 'string') {
      throw new TypeError(`${command}.printer: required, one of ${PRINTER_FORMATS.join(', ')}`);
    }
    if (o.key !== undefined && typeof o.key !== 'string') throw new TypeError(`${command}.key: ${KEY_RULE}`);
    const useSecond = o.secondColor !== 'none' && o.secondColor !== null;
    const second = !useSecond || o.secondColor === undefined ? 0x0000ff :
      parseColor(command, 'secondColor', o.secondColor);
    const printerName = ascii(o.printer);
    const key = o.key === undefined ? null : ascii(o.key);
    const { result, bytes } = withFiles(source,
      [printerName.length, key === null ? 0 : key.length, MESSAGE_BYTES],
      (heap, printerPointer, keyPointer, messagePointer) => {
        module.HEAPU8.set(printerName, printerPointer);
        if (key !== null) module.HEAPU8.set(key, keyPointer);
        heap.setUint8(messagePointer, 0);
        const code = module._DedovezirEncode(sourcePath, printerPointer, keyPointer,
          useSecond ? 1 : 0, second >>> 0, destinationPath, messagePointer, MESSAGE_BYTES);
        return { code, message: readCString(module.HEAPU8, messagePointer) };
      });
    return printerResult(command, result.code, bytes, result.message);
  }

  // logoimg nv-print: the command that prints the logo stored under `key` (default L1).
  function nvPrint(options) {
    const command = 'nvPrint';
    const o = checkOptions(command, options, ['key']);
    if (o.key !== undefined && typeof o.key !== 'string') throw new TypeError(`${command}.key: ${KEY_RULE}`);
    const key = ascii(o.key ?? 'L1');
    const { result, bytes } = withFiles(null, [key.length, MESSAGE_BYTES],
      (heap, keyPointer, messagePointer) => {
        module.HEAPU8.set(key, keyPointer);
        heap.setUint8(messagePointer, 0);
        const code = module._DedovezirNvPrint(keyPointer, destinationPath, messagePointer,
          MESSAGE_BYTES);
        return { code, message: readCString(module.HEAPU8, messagePointer) };
      });
    return printerResult(command, result.code, bytes, result.message);
  }

  // logoimg logo: the source's own size unless given (one side given, the other in proportion),
  // black, ordered dither, brightness 3.
  function logo(source, options) {
    const command = 'logo';
    checkSource(source);
    const o = checkOptions(command, options, ['width', 'height', 'colors', 'halftone',
      'brightness']);
    let width = o.width === undefined ? undefined : parseWhole(command, 'width', o.width, 1, INT32_MAX);
    let height = o.height === undefined ? undefined :
      parseWhole(command, 'height', o.height, 1, INT32_MAX);
    const colors = parseColorList(command, 'colors', o.colors ?? ['black'], 2);
    const halftone = HALFTONES.get(o.halftone ?? 'dither');
    if (halftone === undefined) {
      throw new TypeError(`${command}.halftone: expected grey, dither or diffusion (or 0, 1, 2)`);
    }
    const brightness = parseWhole(command, 'brightness', o.brightness ?? 3, 1, 5);
    if (width === undefined || height === undefined) {
      const size = bitmapSize(source);
      // As the tool: a header without a size is a damaged bitmap.
      if (size === null) return { status: STATUS.ERR_FORMAT, bytes: null };
      if (width !== undefined) {
        height = inProportion(command, 'width', width, size.width, size.height);
      } else if (height !== undefined) {
        width = inProportion(command, 'height', height, size.height, size.width);
      } else {
        ({ width, height } = size);
      }
    }
    return run(LOGO_EXPORT, source, {
      width, height, colorCount: colors.length, colors, halftone, brightness, pixelFormat: 0,
    });
  }

  // logoimg resize: both sizes required.
  function resize(source, options) {
    const command = 'resize';
    checkSource(source);
    const o = checkOptions(command, options, ['width', 'height']);
    const width = parseWhole(command, 'width', o.width, 1, INT32_MAX);
    const height = parseWhole(command, 'height', o.height, 1, INT32_MAX);
    return run('QORLogoImgReSize', source, {
      width, height, colorCount: 0, colors: null, halftone: 0, brightness: 0, pixelFormat: 0,
    });
  }

  // logoimg brightness: level 3 unless given.
  function brightness(source, options) {
    const command = 'brightness';
    checkSource(source);
    const o = checkOptions(command, options, ['level']);
    const level = parseWhole(command, 'level', o.level ?? 3, 1, 5);
    return run('QORLogoImgBrightness', source, {
      width: 0, height: 0, colorCount: 0, colors: null, halftone: 0, brightness: level,
      pixelFormat: 0,
    });
  }

  // logoimg extract: sizes and keys required, format 2 (one key) or 256 (one or two keys);
  // otherIndex, when given, is the colour count, and white stands in for a missing second key.
  function extract(source, options) {
    const command = 'extract';
    checkSource(source);
    const o = checkOptions(command, options, ['width', 'height', 'keys', 'format', 'otherIndex']);
    const width = parseWhole(command, 'width', o.width, 1, INT32_MAX);
    const height = parseWhole(command, 'height', o.height, 1, INT32_MAX);
    const format = o.format ?? 2;
    if (format !== 2 && format !== 256 && format !== '2' && format !== '256') {
      throw new TypeError(`${command}.format: expected 2 or 256`);
    }
    const pixelFormat = Number(format);
    if (o.keys === undefined) throw new TypeError(`${command}.keys: required`);
    const keys = parseColorList(command, 'keys', o.keys, pixelFormat === 2 ? 1 : 2);
    const colorCount = o.otherIndex === undefined ? keys.length :
      parseWhole(command, 'otherIndex', o.otherIndex, 1, INT32_MAX);
    return run(EXTRACT_EXPORT, source, {
      width, height, colorCount, colors: [keys[0], keys[1] ?? 0xffffff], halftone: 0,
      brightness: 0, pixelFormat,
    });
  }

  return Object.freeze({
    run, logo, resize, brightness, extract, encode, nvPrint, describeStatus, bitmapSize,
    bitmapFromPixels, STATUS, PRINTER_FORMATS,
  });
}
