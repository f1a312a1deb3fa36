// What the page says beside the boxes: the note after a run at once, the same
// from page to page and never a number of years for a run that never ends; and
// the sentence for screen readers, the run's numbers only with the run's outcome.
//   REIHE_BROWSER, REIHE_SITE as for page.test.mjs
import assert from 'node:assert/strict';
import { availableParallelism, loadavg } from 'node:os';
import { dirname, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { dialog, openPage, pressOk, startBrowser, typeA } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.REIHE_SITE ?? resolve(root, 'build-web/site');

let session;
before(async () => {
  session = await startBrowser(site);
});
after(() => session?.close());

async function run(page, a) {
  await typeA(page, a);
  await page.click('#Button1');
  return dialog(page);
}

const note = (page) =>
  page.waitFor(() => {
    const shown = document.getElementById('paceNote');
    return !shown.hidden && shown.textContent;
  });

test('the pace of the note after a run at once: the same, within a quarter, on five fresh pages', async (t) => {
  const paces = [];
  for (let i = 0; i < 5; ++i) {
    const page = await openPage(session, { query: '?sofort' });
    // Terms enough for seconds at the pace of every core.
    assert.equal((await run(page, '25')).text, 'Fertig');
    await pressOk(page);
    const said = await note(page);
    assert.match(said, /Schritt für Schritt bräuchte dieses Gerät für diese 40\u00a0427\u00a0833\u00a0546 Glieder etwa /);
    // The pace as the note gives it, to two significant digits.
    const [, millions] = /\(gemessen: ([\d\u00a0.]+) Millionen Glieder je Sekunde\)\.$/.exec(said);
    paces.push(Number(millions.replace(/\u00a0/g, '')) * 1e6);
    await page.close();
  }
  const median = [...paces].sort((x, y) => x - y)[2];
  const millions = paces.map((pace) => Math.round(pace / 1e6));
  t.diagnostic(`${session.engine}: paces in M terms/s: ${millions.join(', ')}; load ${loadavg()[0].toFixed(1)}`);
  // Others' work on a busy machine slows each measurement by its own share.
  if (loadavg()[0] > availableParallelism() / 2) {
    t.skip(`the machine is busy (load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores)`);
    return;
  }
  for (const pace of paces) assert.ok(Math.abs(pace / median - 1) <= 0.25, `paces in M terms/s: ${millions}`);
});

test('for a run that never ends, the note says that step by step it never would', async () => {
  const page = await openPage(session, { query: '?sofort' });
  assert.match((await run(page, '40')).text, /a wird nie erreicht\.$/);
  await pressOk(page);
  assert.match(
    await note(page),
    /^Sofort berechnet in (\d+|weniger als 1) ms, ohne die Glieder einzeln zu addieren\. Schritt für Schritt würde diese Rechnung nie fertig: s wächst ab einem n nicht mehr und überschreitet a nie\.$/,
  );
  assert.equal((await page.posts()).filter((post) => post.kind === 'pace').length, 0, 'a pace measured for nothing');
  await page.close();
});

test('a rejected a is announced with its message alone, not the run before it', async () => {
  const announced = (page) =>
    page.waitFor(() => document.getElementById('announcement').textContent, { timeout: 10000 });
  const page = await openPage(session, { query: '?sofort' });
  await run(page, '15');
  await pressOk(page);
  assert.equal(await announced(page), 'Fertig. n = 1 835 421, s = 15.000000378267.');
  assert.equal((await run(page, 'abc')).text, 'Gib eine Zahl a > 0 ein!');
  await pressOk(page);
  assert.equal(await announced(page), 'Gib eine Zahl a > 0 ein.');
  await page.close();
});
