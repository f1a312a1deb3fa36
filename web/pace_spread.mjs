// How well the note after a run at once foresees the run step by step, in each
// engine: RUNS fresh pages (5) each run a (21) at once and give the pace they
// measured; then one page runs a step by step, timed from the click on "Rechne"
// to its box. Prints each page's foreseen time against that one, and the spread.
//   node web/pace_spread.mjs [--browser=chromium,firefox,webkit] [a]
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { clickToBox, dialog, engines, openPage, startBrowser, typeA } from './tests/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const site = process.env.REIHE_SITE ?? resolve(root, 'build-web/site');
const runs = Number(process.env.RUNS ?? 5);
const args = process.argv.slice(2);
const browserArg = args.find((arg) => arg.startsWith('--browser='));
const used = browserArg ? browserArg.slice('--browser='.length).split(',') : engines;
const a = args.find((arg) => arg !== browserArg) ?? '21';

// The pace a fresh page measures and the terms of a run at once.
async function foreseen(session) {
  const page = await openPage(session, { query: '?sofort' });
  await typeA(page, a);
  await page.click('#Button1');
  await dialog(page);
  const note = await page.waitFor(() => {
    const shown = document.getElementById('paceNote');
    return !shown.hidden && shown.textContent;
  }, { timeout: 60000 });
  const posts = await page.posts();
  await page.close();
  // The pace as measured, or (where the recording missed it) as the note gives it.
  const termsPerSecond =
    posts.find((post) => post.kind === 'pace')?.termsPerSecond ??
    Number(/gemessen: ([\d\u00a0.]+) Millionen/.exec(note)[1].replace(/\u00a0/g, '')) * 1e6;
  const reached = Number(/diese ([\d\u00a0]+) Glieder/.exec(note)[1].replace(/\u00a0/g, ''));
  return { termsPerSecond, seconds: reached / termsPerSecond };
}

async function stepByStep(session) {
  const page = await openPage(session, { query: '?schrittweise' });
  await typeA(page, a);
  const ms = await page.evaluate(clickToBox);
  await page.close();
  return ms / 1000;
}

for (const engine of used) {
  const session = await startBrowser(site, engine);
  try {
    const guesses = [];
    for (let i = 0; i < runs; ++i) guesses.push(await foreseen(session));
    const real = await stepByStep(session);
    const paces = guesses.map((g) => g.termsPerSecond);
    const spread = Math.max(...paces) / Math.min(...paces);
    console.log(`${engine}, a = ${a}: step by step ${real.toFixed(2)} s`);
    for (const g of guesses) {
      console.log(`  ${(g.termsPerSecond / 1e6).toFixed(0)} M terms/s: ${g.seconds.toFixed(2)} s, ${(g.seconds / real).toFixed(2)}x`);
    }
    console.log(`  spread of the paces: max/min ${spread.toFixed(2)}`);
  } finally {
    await session.close();
  }
}
