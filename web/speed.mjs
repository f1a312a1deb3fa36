// The page's speed in the browsers against the native command line, side by side
// in turns:
//   node web/speed.mjs [--browser=chromium,firefox,webkit] [a ...] [--step-by-step=a,...] [--without-simd]
// (default: the three engines, or those of REIHE_BROWSER, comma-separated; a = 34
// at once (?sofort) and a = 20 step by step (?schrittweise); RUNS=5). For the
// page, the time from the click on "Rechne" to the box that ends the run (each
// run after the last one's explanation below the form has come, the first run of
// each not counted), and of it the time the core took in its worker (the worker's
// own clock, from the request to the run's end); for reihe-cli --quiet
// (--step-by-step), the whole process. --without-simd: the page's core without
// vectors (?ohne-simd). Medians, in milliseconds.
import { execFileSync } from 'node:child_process';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { clickToBox, engines, openPage, pressOk, startBrowser, typeA } from './tests/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const site = process.env.REIHE_SITE ?? resolve(root, 'build-web/site');
const cli = process.env.REIHE_CLI ?? resolve(root, 'build/cli/reihe-cli');
const runs = Number(process.env.RUNS ?? 5);
const args = process.argv.slice(2);
const option = (name) => args.find((arg) => arg.startsWith(`--${name}=`))?.slice(name.length + 3);
const list = (text) => (text ?? '').split(',').filter((item) => item !== '');
const chosen = list(option('browser') ?? process.env.REIHE_BROWSER);
const used = chosen.length ? chosen : engines;
const atOnce = args.filter((arg) => !arg.startsWith('--'));
const stepByStep = list(option('step-by-step'));
const coreQuery = args.includes('--without-simd') ? '&ohne-simd' : '';
if (!atOnce.length && !stepByStep.length) atOnce.push('34'), stepByStep.push('20');
const cases = [
  ...atOnce.map((a) => ({ a, stepByStep: false })),
  ...stepByStep.map((a) => ({ a, stepByStep: true })),
];
const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];

function nativeRun({ a, stepByStep: steps }) {
  const start = process.hrtime.bigint();
  try {
    execFileSync(cli, [...(steps ? ['--step-by-step'] : []), '--quiet', a], { stdio: 'ignore' });
  } catch {
    // a run that cannot end (a = 40) exits with 3
  }
  return Number(process.hrtime.bigint() - start) / 1e6;
}

// One run on the page: the click to the box, and the core's time in its worker
// (its last 'done' post, which the tests' recorder keeps).
async function pageRun(page) {
  const box = await page.evaluate(clickToBox);
  const core = await page.evaluate(() => window.workerPosts.findLast((post) => post.kind === 'done')?.ms);
  await pressOk(page);
  // As a user would: the explanation below the form comes before the next click.
  await page.waitFor(() => !document.getElementById('meaning').hidden, { timeout: 60000 });
  return { box, core };
}

const sessions = [];
try {
  const pages = [];
  for (const engine of used) {
    const session = await startBrowser(site, engine);
    sessions.push(session);
    console.log(`${engine}: ${session.version}`);
    // One page an engine (WebKit's driver keeps one window), opened anew for each
    // way of running.
    pages.push({ engine, page: await openPage(session) });
  }
  console.log(`reihe-cli: ${cli}; medians of ${runs}, ms: click to box (core; ratio of box to native)`);
  console.log(['a'.padEnd(14), 'native'.padStart(9), ...used.map((e) => e.padStart(26))].join(''));
  for (const run of cases) {
    const times = new Map(used.map((engine) => [engine, { box: [], core: [] }]));
    const native = [];
    for (const { page } of pages) {
      await page.goto((run.stepByStep ? '?schrittweise' : '?sofort') + coreQuery);
      await typeA(page, run.a);
      await pageRun(page); // not counted: the engine compiles the core's busy code on
    }
    for (let i = 0; i < runs; ++i) {
      for (const { engine, page } of pages) {
        const { box, core } = await pageRun(page);
        times.get(engine).box.push(box);
        times.get(engine).core.push(core);
      }
      native.push(nativeRun(run));
    }
    const n = median(native);
    const cells = used.map((engine) => {
      const { box, core } = times.get(engine);
      const p = median(box);
      return `${p.toFixed(1)} (${median(core).toFixed(1)}; ${(p / n).toFixed(2)})`.padStart(26);
    });
    const name = `${run.a} ${run.stepByStep ? 'steps' : 'at once'}`;
    console.log([name.padEnd(14), n.toFixed(1).padStart(9), ...cells].join(''));
  }
} finally {
  // The browsers end with this script, even when a run fails.
  for (const session of sessions) await session.close().catch(() => {});
}
