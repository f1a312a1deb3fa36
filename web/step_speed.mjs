// The page's pace step by step ("Schritt für Schritt", every term added) with the
// run's worker alone and with its helper workers, side by side in turns:
//   node web/step_speed.mjs [--browser=chromium,firefox,webkit] [--helpers=N] [a ...]
// (default: the three engines, or those of REIHE_BROWSER, comma-separated; the
// page's own number of helpers, one a core; a = 20 21; RUNS=3). For each, the time
// from the click on "Rechne" to "Fertig", and from it millions of terms a second;
// medians. One engine at a time: each wants the machine's cores to itself.
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { clickToBox, engines, openPage, pressOk, startBrowser, typeA } from './tests/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const site = process.env.REIHE_SITE ?? resolve(root, 'build-web/site');
const runs = Number(process.env.RUNS ?? 3);
const args = process.argv.slice(2);
const option = (name) => args.find((arg) => arg.startsWith(`--${name}=`))?.slice(name.length + 3);
const chosen = (option('browser') ?? process.env.REIHE_BROWSER ?? '').split(',').filter((name) => name !== '');
const used = chosen.length ? chosen : engines;
const helpers = option('helpers');
const bounds = args.filter((arg) => !arg.startsWith('--'));
if (!bounds.length) bounds.push('20', '21');
const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];

// The run's finishing n, from the boxes once "Fertig" is open.
const finishingN = async (page) => Number((await page.value('#En')).replace(/\D/g, ''));

for (const engine of used) {
  const session = await startBrowser(site, engine);
  try {
    const alone = await openPage(session, { query: '?schrittweise&helfer=0' });
    const shared = await openPage(session, { query: `?schrittweise${helpers ? `&helfer=${helpers}` : ''}` });
    const count = await shared.evaluate(() => navigator.hardwareConcurrency);
    console.log(`${engine}: ${session.version}; ${count} cores; medians of ${runs}`);
    console.log(['a'.padEnd(6), 'one worker'.padStart(22), 'with helpers'.padStart(22), 'ratio'.padStart(8)].join(''));
    for (const a of bounds) {
      const times = { alone: [], shared: [] };
      let n = 0;
      for (const page of [alone, shared]) await typeA(page, a);
      for (let i = 0; i < runs; ++i) {
        for (const [which, page] of [['alone', alone], ['shared', shared]]) {
          times[which].push(await page.evaluate(clickToBox));
          n = await finishingN(page);
          await pressOk(page);
        }
      }
      const cell = (ms) => `${(ms / 1000).toFixed(2)} s ${(n / ms / 1000).toFixed(0)} M/s`.padStart(22);
      const [one, all] = [median(times.alone), median(times.shared)];
      console.log([a.padEnd(6), cell(one), cell(all), (one / all).toFixed(2).padStart(8)].join(''));
    }
  } finally {
    await session.close().catch(() => {});
  }
}
