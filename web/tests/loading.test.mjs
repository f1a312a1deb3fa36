// The page's first visit: one core downloaded; a click while the core still loads
// waits for it; a file that fails or hangs ends in one box, and each click starts
// at most one worker.
//   REIHE_BROWSER, REIHE_SITE as for page.test.mjs
import assert from 'node:assert/strict';
import { dirname, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { dialog, openPage, pressOk, startBrowser, typeA } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.REIHE_SITE ?? resolve(root, 'build-web/site');
const loadFailed = 'Das Rechenwerk der Seite konnte nicht geladen werden. Bitte die Seite neu laden.';
const pause = (ms) => new Promise((later) => setTimeout(later, ms));

let session;
// The files asked for, by name (whichever build's folder).
let asked = [];
before(async () => {
  session = await startBrowser(site);
  session.server.on('request', (request) => asked.push(new URL(request.url, 'http://x').pathname.split('/').pop()));
});
after(() => session?.close());

const askedFor = (name) => asked.filter((entry) => entry === name).length;

test('a first visit downloads only the core this browser runs, and a reload none', async () => {
  asked = [];
  const page = await openPage(session);
  const core = await page.evaluate(() => document.documentElement.dataset.core);
  // Kept for offline use: in the cache, with the rest of the build.
  await page.waitFor(async () => {
    const url = new URL(`${document.documentElement.dataset.build}/${document.documentElement.dataset.core}`, location.href);
    return (await caches.match(url.href)) !== undefined && navigator.serviceWorker.controller !== null;
  });
  const other = core === 'reihe.wasm' ? 'reihe-nosimd.wasm' : 'reihe.wasm';
  assert.equal(askedFor(core), 1, JSON.stringify(asked));
  assert.equal(askedFor(other), 0, JSON.stringify(asked));
  await page.reload();
  await typeA(page, '1');
  await page.click('#Button1');
  assert.equal((await dialog(page)).text, 'Fertig');
  assert.equal(askedFor(core), 1, 'the reload fetched the core again');
  assert.equal(askedFor(other), 0);
  await page.close();
});

test('a click while the core still loads waits for it, and the page says so', async () => {
  session.setNetworkTrouble('slow', 'reihe.wasm');
  try {
    const page = await openPage(session);
    await typeA(page, '1');
    await page.click('#Button1');
    assert.equal(
      await page.evaluate(() => {
        const note = document.getElementById('coreLoading');
        return note.hidden ? null : note.textContent;
      }),
      'Das Rechenwerk wird geladen …',
    );
    assert.equal(await page.exists('dialog[open]'), false);
    assert.equal((await dialog(page)).text, 'Fertig');
    assert.equal(await page.evaluate(() => document.getElementById('coreLoading').hidden), true);
    await page.close();
  } finally {
    session.setNetworkTrouble(null);
  }
});

// What a user of a failing first visit sees: one box, and the next "Rechne" tries
// once more with one worker; once the file comes, the run.
async function failingFirstVisit(trouble, file) {
  const what = `${file} ${trouble}`;
  asked = [];
  session.setNetworkTrouble(trouble, file);
  let page;
  try {
    page = await openPage(session);
    assert.deepEqual(await dialog(page, 10000), { title: 'Reihe', text: loadFailed, error: true, buttons: ['OK'] }, what);
    // Seen open this long after the page's navigation began (or less).
    const seen = await page.evaluate(() => performance.now());
    assert.ok(seen < 10000, `${what}: the box after ${Math.round(seen)} ms`);
    await pressOk(page);
    await pause(1500);
    assert.equal(await page.exists('dialog[open]'), false, `${what}: a second box`);
    const started = await page.evaluate(() => window.workersStarted);
    if (started !== null) assert.equal(started, 1, `${what}: workers started by the page itself`);
    // Asked for by the page and by the service worker installing, and no more
    // (a request that hangs may hold back the next one for the same file).
    const asks = askedFor(file);
    assert.ok(asks <= 2, `${what}: asked for ${asks} times`);
    await pause(1500);
    assert.equal(askedFor(file), asks, `${what}: asked for again without a click`);

    // One click: one worker, one request, one box.
    await typeA(page, '1');
    const before = (await page.evaluate(() => window.workersStarted)) ?? 0;
    await page.click('#Button1');
    assert.equal((await dialog(page, 10000)).text, loadFailed, what);
    await pressOk(page);
    await pause(1500);
    assert.equal(await page.exists('dialog[open]'), false, `${what}: a second box after the click`);
    assert.equal(await page.evaluate(() => window.workersStarted), before + 1, `${what}: workers a click`);
    assert.ok(askedFor(file) <= asks + 1, `${what}: asked for ${askedFor(file) - asks} times a click`);

    // Served again: the next "Rechne" runs.
    session.setNetworkTrouble(null);
    await page.click('#Button1');
    assert.equal((await dialog(page, 10000)).text, 'Fertig', what);
    // No error of the page's own (the engine may report the failed loads).
    const errors = (await page.errors()).filter((error) => !error.includes(`/${file}`));
    assert.deepEqual(errors, [], what);
  } finally {
    session.setNetworkTrouble(null);
    await page?.close();
  }
}

for (const [trouble, file] of [
  [500, 'reihe.js'],
  [500, 'run_worker.js'],
  ['hang', 'reihe.wasm'],
  ['hang', 'run_worker.js'],
]) {
  test(`${file} ${trouble === 'hang' ? 'hanging' : `answering ${trouble}`} on a first visit: one box, one worker a click`, () =>
    failingFirstVisit(trouble, file));
}
