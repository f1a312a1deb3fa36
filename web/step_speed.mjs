// The page's pace step by step ("Schritt für Schritt", every term added) with the
// run's worker alone and with its helper workers, side by side in turns:
//   node web/step_speed.mjs [--browser=chromium,firefox,webkit] [--helpers=N] [a ...]
// (default: the three engines, or those of REIHE_BROWSER, comma-separated; the
// page's own number of helpers, one a core; a = 20 21 22; RUNS=3). For each, the
// time from the click on "Rechne" to "Fertig", and from it millions of terms a
// second; medians, each round on a fresh page after a first run (which starts the
// helpers) and a pause for them to start. One engine at a time: each wants the machine's cores to itself.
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
if (!bounds.length) bounds.push('20', '21', '22');
const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];

// The run's finishing n, from the boxes once "Fertig" is open.
const finishingN = async (page) => Number((await page.value('#En')).replace(/\D/g, ''));

// One round of a page: a first run that starts the helpers and warms the
// engine's tiers, then each bound once; the times in ms and the finishing n.
async function round(session, query) {
  const page = await openPage(session, { query });
  try {
    await typeA(page, '15');
    await page.evaluate(clickToBox);
    await pressOk(page);
    // The helpers start one after another: the rounds time their work, not that.
    await new Promise((later) => setTimeout(later, 2000));
    const times = [];
    const ns = [];
    for (const a of bounds) {
      await typeA(page, a);
      times.push(await page.evaluate(clickToBox));
      ns.push(await finishingN(page));
      await pressOk(page);
    }
    return { times, ns, cores: await page.evaluate(() => navigator.hardwareConcurrency) };
  } finally {
    await page.close();
  }
}

for (const engine of used) {
  const session = await startBrowser(site, engine);
  try {
    // In turns, a page at a time (WebKit's driver keeps one window).
    const queries = { alone: '?schrittweise&helfer=0', shared: `?schrittweise${helpers ? `&helfer=${helpers}` : ''}` };
    const rounds = { alone: [], shared: [] };
    for (let i = 0; i < runs; ++i) {
      for (const which of ['alone', 'shared']) rounds[which].push(await round(session, queries[which]));
    }
    const { ns, cores } = rounds.shared[0];
    console.log(`${engine}: ${session.version}; ${cores} cores; medians of ${runs}`);
    console.log(['a'.padEnd(6), 'one worker'.padStart(22), 'with helpers'.padStart(22), 'ratio'.padStart(8)].join(''));
    bounds.forEach((a, i) => {
      const cell = (ms) => `${(ms / 1000).toFixed(2)} s ${(ns[i] / ms / 1000).toFixed(0)} M/s`.padStart(22);
      const [one, all] = ['alone', 'shared'].map((which) => median(rounds[which].map((r) => r.times[i])));
      console.log([a.padEnd(6), cell(one), cell(all), (one / all).toFixed(2).padStart(8)].join(''));
    });
  } finally {
    await session.close().catch(() => {});
  }
}
