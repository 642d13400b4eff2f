// The logo conversion in the WebAssembly module, timed in the preview page in headless
// Chromium and under Node: one picture, each halftone method, RUNS calls after a warm-up.
// Prints one JSON object: { chromium, node, runs }, each method's median and fastest call
// in ms. Run by bench/wasm-timing, which times the native library beside it.
//
//   node bench/wasm_timing.mjs PICTURE.bmp [RUNS]
import { readFileSync } from 'node:fs';

import { launchChromium, openPreview, serveDirectory } from '../tests/wasm/browser.mjs';
import { WEB_DIR, loadModule } from '../tests/wasm/support.mjs';

const [picturePath, runsText = '60'] = process.argv.slice(2);
const runs = Number(runsText);
const picture = new Uint8Array(readFileSync(picturePath));

// Runs in the page as well as here: the module's own `logo` at the picture's size, one
// colour, as the native benchmark calls the export.
function timeLogo(dz, bytes, count) {
  const summary = {};
  for (const halftone of ['grey', 'dither', 'diffusion']) {
    const call = () => {
      const { status } = dz.logo(bytes, { halftone });
      if (status !== 0) throw new Error(`${halftone}: status ${status}`);
    };
    for (let i = 0; i < 20; ++i) call();
    const times = [];
    for (let i = 0; i < count; ++i) {
      const started = performance.now();
      call();
      times.push(performance.now() - started);
    }
    times.sort((a, b) => a - b);
    summary[halftone] = { median: times[Math.floor(times.length / 2)], fastest: times[0] };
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
