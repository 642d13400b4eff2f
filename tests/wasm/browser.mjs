// Debian's Chromium, headless, on the preview page served from the build: shared by the
// browser test and the in-page timing (bench/wasm-timing).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';

const TYPES = new Map([
  ['.html', 'text/html; charset=utf-8'], ['.css', 'text/css'], ['.mjs', 'text/javascript'],
  ['.js', 'text/javascript'], ['.wasm', 'application/wasm'], ['.json', 'application/json'],
]);

// A static server on a free port of 127.0.0.1 for one directory.
export async function serveDirectory(dir) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(dir, path.endsWith('/') ? `${path}index.html` : path);
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'content-type': TYPES.get(extname(file)) ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) };
}

export function launchChromium() {
  const args = [
    '--disable-background-networking', '--disable-component-update', '--disable-default-apps',
    '--disable-extensions', '--disable-sync', '--no-first-run', '--no-default-browser-check',
    '--metrics-recording-only', '--disable-dev-shm-usage',
  ];
  // Chromium's sandbox needs user namespaces that root in a container does not have.
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: CHROMIUM, args });
}

// The page at one dot per pixel, every request outside the server refused and recorded.
export async function openPreview(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 1920, height: 640 },
    deviceScaleFactor: 1 });
  const page = await context.newPage();
  const foreign = [];
  const errors = [];
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(`${origin}/`) || url.startsWith('blob:') || url.startsWith('data:')) {
      return route.continue();
    }
    foreign.push(url);
    return route.abort();
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.dedovezir !== undefined);
  return { page, foreign, errors };
}
