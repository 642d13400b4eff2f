// bench/quality/canvas_dither.mjs: runs the npm package canvas-dither under Node for
// bench/quality. Its methods work on ImageData-like objects ({ width, height, data }, data
// an RGBA Uint8ClampedArray) in place; here they get raw RGBA files.
//
//   node canvas_dither.mjs NODE_DIR JOBS.json
//
// NODE_DIR holds node_modules/canvas-dither (npm ci of bench/quality/package-lock.json).
// JOBS.json: { "runs": [{ "in", "width", "height", "method", "out" }],
//              "times": [{ "name", "in", "width", "height", "method", "repeat" }] }.
// Each run writes the dithered RGBA to "out"; each timing calls the method "repeat" times on
// a fresh copy of the pixels (the copy is not timed), after one call that is not counted
// (the compiler's warm-up), and gives the times in ms. Prints
// { "times": { name: [ms, ...] }, "version": "..." } as JSON.
import { createRequire } from 'node:module';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';

const [nodeDir, jobsPath] = process.argv.slice(2);
if (!nodeDir || !jobsPath) {
  console.error('usage: node canvas_dither.mjs NODE_DIR JOBS.json');
  process.exit(2);
}
const require = createRequire(join(nodeDir, 'package.json'));
const dither = require('canvas-dither');
const version = require('canvas-dither/package.json').version;

// The middle of 0..255 for the Bayer method, which takes a threshold.
const methods = {
  bayer: (image) => dither.bayer(image, 128),
  floydsteinberg: (image) => dither.floydsteinberg(image),
  atkinson: (image) => dither.atkinson(image),
};

function imageOf(path, width, height) {
  const bytes = readFileSync(path);
  if (bytes.length !== width * height * 4) {
    throw new Error(`${path}: ${bytes.length} bytes, not ${width} x ${height} RGBA`);
  }
  return { width, height, data: new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length) };
}

function methodOf(name) {
  const method = methods[name];
  if (!method) throw new Error(`unknown canvas-dither method ${name}`);
  return method;
}

const jobs = JSON.parse(readFileSync(jobsPath, 'utf8'));
for (const run of jobs.runs || []) {
  const image = imageOf(run.in, run.width, run.height);
  const result = methodOf(run.method)(image);
  writeFileSync(run.out, result.data);
}
const times = {};
for (const timing of jobs.times || []) {
  const source = imageOf(timing.in, timing.width, timing.height);
  const method = methodOf(timing.method);
  method({ width: source.width, height: source.height, data: new Uint8ClampedArray(source.data) });
  const list = [];
  for (let i = 0; i < timing.repeat; i++) {
    const image = { width: source.width, height: source.height, data: new Uint8ClampedArray(source.data) };
    const start = performance.now();
    method(image);
    list.push(performance.now() - start);
  }
  times[timing.name] = list;
}
process.stdout.write(JSON.stringify({ times, version }) + '\n');
