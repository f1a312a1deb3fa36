// The page's speed in the browsers against the native command line, side by side
// in turns:
//   node web/speed.mjs [--browser=chromium,firefox,webkit] [a ...]
// (default: the three engines, or those of REIHE_BROWSER, comma-separated;
// a = 20 34 40; RUNS=5). The page runs at once (?sofort): step by step a = 34
// would take hours. For the page, the time from the click on "Rechne" to the box
// that ends the run (each run after the last one's explanation below the form has
// come); for reihe-cli --quiet, the whole process. Medians, in milliseconds.
import { execFileSync } from 'node:child_process';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { clickToBox, engines, openPage, pressOk, startBrowser, typeA } from './tests/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const site = process.env.REIHE_SITE ?? resolve(root, 'build-web/site');
const cli = process.env.REIHE_CLI ?? resolve(root, 'build/cli/reihe-cli');
const runs = Number(process.env.RUNS ?? 5);
const args = process.argv.slice(2);
const browserArg = args.find((arg) => arg.startsWith('--browser='));
const chosen = (browserArg?.slice('--browser='.length) ?? process.env.REIHE_BROWSER ?? '')
  .split(',')
  .filter((name) => name !== '');
const used = chosen.length ? chosen : engines;
const bounds = args.filter((arg) => arg !== browserArg);
if (!bounds.length) bounds.push('20', '34', '40');
const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];

function nativeRun(a) {
  const start = process.hrtime.bigint();
  try {
    execFileSync(cli, ['--quiet', a], { stdio: 'ignore' });
  } catch {
    // a run that cannot end (a = 40) exits with 3
  }
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const sessions = [];
const pages = [];
try {
  for (const engine of used) {
    const session = await startBrowser(site, engine);
    sessions.push(session);
    console.log(`${engine}: ${session.version}`);
    pages.push({ engine, page: await openPage(session, { query: '?sofort' }) });
  }
  console.log(`reihe-cli: ${cli}; medians of ${runs}, ms (ratio to native)`);
  console.log(['a'.padEnd(8), 'native'.padStart(9), ...used.map((e) => e.padStart(18))].join(''));
  for (const a of bounds) {
    const times = new Map(used.map((engine) => [engine, []]));
    const native = [];
    for (const { page } of pages) await typeA(page, a);
    for (let i = 0; i < runs; ++i) {
      for (const { engine, page } of pages) {
        times.get(engine).push(await page.evaluate(clickToBox));
        await pressOk(page);
        // As a user would: the explanation below the form comes before the next click.
        await page.waitFor(() => !document.getElementById('meaning').hidden, { timeout: 60000 });
      }
      native.push(nativeRun(a));
    }
    const n = median(native);
    const cells = used.map((engine) => {
      const p = median(times.get(engine));
      return `${p.toFixed(1)} (${(p / n).toFixed(2)})`.padStart(18);
    });
    console.log([a.padEnd(8), n.toFixed(1).padStart(9), ...cells].join(''));
  }
} finally {
  // The browsers end with this script, even when a run fails.
  for (const session of sessions) await session.close().catch(() => {});
}
