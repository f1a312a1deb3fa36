// The page's speed against the native command line, side by side in turns:
//   node web/speed.mjs [a ...]            (default: 20 34 40; RUNS=9)
// For the page, the time from the click on "Rechne" to the box that ends the run
// (each run after the last one's explanation below the form has come);
// for reihe-cli --quiet, the whole process. Medians, in milliseconds.
import { execFileSync } from 'node:child_process';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openPage, pressOk, startBrowser, typeA } from './tests/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const site = process.env.REIHE_SITE ?? resolve(root, 'build-web/site');
const cli = process.env.REIHE_CLI ?? resolve(root, 'build/cli/reihe-cli');
const runs = Number(process.env.RUNS ?? 9);
const bounds = process.argv.length > 2 ? process.argv.slice(2) : ['20', '34', '40'];
const median = (values) => values.sort((x, y) => x - y)[Math.floor(values.length / 2)];

const session = await startBrowser(site);
const { page } = await openPage(session);
console.log('a         page ms  native ms   ratio');
for (const a of bounds) {
  await typeA(page, a);
  const inPage = [];
  const native = [];
  for (let i = 0; i < runs; ++i) {
    inPage.push(
      await page.evaluate(
        () =>
          new Promise((done) => {
            const box = document.getElementById('messageBox');
            const start = performance.now();
            new MutationObserver((_, observer) => {
              if (!box.open) return;
              observer.disconnect();
              done(performance.now() - start);
            }).observe(box, { attributes: true });
            document.getElementById('Button1').click();
          }),
      ),
    );
    await pressOk(page);
    // As a user would: the explanation below the form comes before the next click.
    await page.waitForFunction(() => !document.getElementById('meaning').hidden, {
      timeout: 60000,
    });
    const start = process.hrtime.bigint();
    try {
      execFileSync(cli, ['--quiet', a], { stdio: 'ignore' });
    } catch {
      // a run that cannot end (a = 40) exits with 3
    }
    native.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  const p = median(inPage);
  const n = median(native);
  console.log(`${a.padEnd(8)} ${p.toFixed(1).padStart(8)} ${n.toFixed(1).padStart(10)} ${(p / n).toFixed(2).padStart(7)}`);
}
await session.close();
