// The logo conversion in the WebAssembly module, timed in the preview page in headless
// Chromium and under Node: one picture, each halftone method, RUNS calls after a warm-up.
// Prints one JSON object: { chromium, node, runs }, each method's median and fastest call
// in ms, and the median of its first calls. Run by bench/wasm-timing, which times the native
// library beside it.
//
//   node bench/wasm_timing.mjs PICTURE.bmp [RUNS]
import { readFileSync } from 'node:fs';

import { launchChromium, openPreview, serveDirectory } from '../tests/wasm/browser.mjs';
import { WEB_DIR, loadModule } from '../tests/wasm/support.mjs';

const [picturePath, runsText = '60'] = process.argv.slice(2);
const runs = Number(runsText);
const picture = new Uint8Array(readFileSync(picturePath));

// Runs in the page as well as here: the module's own `logo` at the picture's size, one
// colour, as the native benchmark calls the export. The engines compile WebAssembly first
// with a quick compiler and optimise the hot functions later, in the background: `first` is
// the median of the first ten calls, `median` and `fastest` are taken after WARM_UP calls.
function timeLogo(dz, bytes, count) {
  const WARM_UP = 300;
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const summary = {};
  for (const halftone of ['grey', 'dither', 'diffusion']) {
    const timed = () => {
      const started = performance.now();
      const { status } = dz.logo(bytes, { halftone });
      if (status !== 0) throw new Error(`${halftone}: status ${status}`);
      return performance.now() - started;
    };
    const early = [];
    for (let i = 0; i < WARM_UP; ++i) {
      const ms = timed();
      if (i < 10) early.push(ms);
    }
    const times = Array.from({ length: count }, timed).sort((a, b) => a - b);
    summary[halftone] = { first: median(early), median: median(times), fastest: times[0] };
  }
  return summary;
}

const server = await serveDirectory(WEB_DIR);
const browser = await launchChromium();
try {
  const { page } = await openPreview(browser, server.origin);
  const chromium = await page.evaluate(
    ({ source, bytes, count }) => {
      // The same function, rebuilt inside the page.
      const time = new Function(`return (${source})`)();
      return time(window.dedovezir, Uint8Array.from(bytes), count);
    },
    { source: timeLogo.toString(), bytes: [...picture], count: runs },
  );
  const node = timeLogo(await loadModule(), picture, runs);
  console.log(JSON.stringify({ chromium, node, runs, chromiumVersion: browser.version() }));
} finally {
  await browser.close();
  await server.close();
}
