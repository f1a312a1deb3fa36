// The kernel sets of the page's vector core one against another in each browser
// engine (bench/kernels_bench.cpp, in a Web Worker as the page runs its core):
//   cmake --build --preset web --target kernels_bench
//   node web/kernels_speed.mjs [--browser=chromium,firefox,webkit]
// (default: the three engines, or those of REIHE_BROWSER, comma-separated). Each
// engine prints the benchmark's table; under node: node build-web/web/kernels_bench.js.
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, openPage, startBrowser } from './tests/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const bench = process.env.REIHE_KERNELS_BENCH ?? resolve(root, 'build-web/web/kernels_bench.js');
const browserArg = process.argv.slice(2).find((arg) => arg.startsWith('--browser='));
const chosen = (browserArg?.slice('--browser='.length) ?? process.env.REIHE_BROWSER ?? '')
  .split(',')
  .filter((name) => name !== '');

// A folder of its own: the benchmark, a worker that runs it and a page that shows
// its lines. The checked radio button named pace is what the test driver waits
// for before it takes a page as started.
const site = mkdtempSync(join(tmpdir(), 'reihe-kernels-'));
copyFileSync(bench, join(site, 'kernels_bench.js'));
writeFileSync(
  join(site, 'worker.js'),
  `var Module = { print: (line) => postMessage(line), postRun: () => postMessage(null) };
importScripts('kernels_bench.js');
`,
);
writeFileSync(
  join(site, 'index.html'),
  `<!doctype html><meta charset="utf-8"><title>kernels</title>
<input type="radio" name="pace" checked hidden><pre id="out"></pre>
<script>
  window.lines = [];
  new Worker('worker.js').onmessage = ({ data }) => {
    if (data === null) window.done = true;
    else window.lines.push(data);
  };
</script>
`,
);

try {
  for (const engine of chosen.length ? chosen : engines) {
    const session = await startBrowser(site, engine);
    try {
      const page = await openPage(session);
      await page.waitFor(() => window.done === true, { timeout: 240000 });
      console.log(`${engine}: ${session.version}`);
      console.log((await page.evaluate(() => window.lines)).join('\n'));
    } finally {
      await session.close().catch(() => {});
    }
  }
} finally {
  rmSync(site, { recursive: true, force: true });
}
