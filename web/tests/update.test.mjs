// A new build deployed under an open tab: the tab goes on with its own build,
// every worker it starts included, and offers the new one; the next load is the
// new build. The second build is made here from the built page: the same files,
// its worker script and glue marked so that they say so, stamped anew.
//   REIHE_BROWSER, REIHE_SITE, REIHE_CLI as for page.test.mjs
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { boxes, dialog, openPage, pressOk, startBrowser, typeA } from './browser.mjs';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const site = process.env.REIHE_SITE ?? resolve(web, '../build-web/site');
const work = mkdtempSync(join(tmpdir(), 'reihe-update-'));
const served = join(work, 'served');
let session;
before(async () => {
  cpSync(site, served, { recursive: true });
  session = await startBrowser(served);
});
after(async () => {
  await session?.close();
  rmSync(work, { recursive: true, force: true });
});

// The build's folder in a site, and the files beside it.
function layout(folder) {
  const entries = readdirSync(folder);
  const builds = entries.filter((name) => statSync(join(folder, name)).isDirectory());
  assert.equal(builds.length, 1, `${folder}: ${builds}`);
  return { build: builds[0], root: entries.filter((name) => !builds.includes(name)) };
}

// A second build: the first's files, its worker script and glue each saying
// {kind: 'build', file} as they load, stamped into a site of its own.
function secondBuild() {
  const first = layout(served);
  const stage = join(work, 'stage');
  const next = join(work, 'next');
  cpSync(join(served, first.build), stage, { recursive: true });
  for (const file of ['run_worker.js', 'reihe.js']) {
    appendFileSync(join(stage, file), `\npostMessage({ kind: 'build', file: '${file}' });\n`);
  }
  const root = first.root.filter((name) => name !== 'index.html' && name !== 'service_worker.js');
  for (const name of root) cpSync(join(served, name), join(next, name));
  const own = readdirSync(stage);
  execFileSync(process.execPath, [
    join(web, 'stamp_site.mjs'),
    stage,
    next,
    join(web, 'index.html'),
    join(web, 'service_worker.js'),
    `--own=${own.join(',')}`,
    `--on-demand=${own.filter((name) => name.endsWith('.wasm')).join(',')}`,
    `--root=${root.join(',')}`,
  ]);
  return { folder: next, build: layout(next).build, old: first.build };
}

// Deployed as a school might: the served folder emptied, the new build copied in.
function deploy(folder) {
  for (const name of readdirSync(served)) rmSync(join(served, name), { recursive: true, force: true });
  cpSync(folder, served, { recursive: true });
}

async function run(page, a) {
  await typeA(page, a);
  await page.click('#Button1');
  return dialog(page);
}

const marked = async (page) => (await page.posts()).filter((post) => post.kind === 'build');

test('an update under an open tab: the tab keeps its build, the next load takes the new one', async () => {
  const page = await openPage(session);
  const old = await page.evaluate(() => document.documentElement.dataset.build);
  // Installed, in control, and the core this browser runs kept.
  await page.waitFor(async () => {
    if (!navigator.serviceWorker.controller) return false;
    const url = new URL(`${document.documentElement.dataset.build}/${document.documentElement.dataset.core}`, location.href);
    return (await caches.match(url.href)) !== undefined;
  });
  assert.equal((await run(page, '1')).text, 'Fertig');
  await pressOk(page);

  const next = secondBuild();
  assert.equal(next.old, old);
  assert.notEqual(next.build, old);
  deploy(next.folder);
  await page.evaluate(async () => {
    await (await navigator.serviceWorker.getRegistration()).update();
    return true;
  });
  // The new service worker takes over; the tab offers the new build.
  await page.waitFor(() => !document.getElementById('newVersion').hidden);

  // The old tab goes on with its build: a run stopped (a new worker starts), a run
  // step by step, one at once with its note and its explanation (a worker of its own).
  await typeA(page, '40');
  await page.click('#Button1');
  await page.waitFor(() => document.getElementById('En').value.trim() !== '');
  await page.click('#Button2');
  assert.equal((await run(page, '15')).text, 'Fertig');
  assert.equal((await boxes(page)).En, ' 1 835 421');
  await pressOk(page);
  await page.click('input[value="sofort"]');
  assert.equal((await run(page, '23')).text, 'Fertig');
  assert.equal((await boxes(page)).En, '5 471 312 308');
  await pressOk(page);
  await page.waitFor(() => !document.getElementById('meaning').hidden && !document.getElementById('paceNote').hidden, {
    timeout: 60000,
  });
  assert.deepEqual(await marked(page), [], 'a worker of the old tab ran the new build');
  assert.equal(await page.evaluate(() => document.documentElement.dataset.build), old);
  assert.equal(await page.exists('dialog[open]'), false);
  assert.deepEqual(await page.errors(), []);

  // The next load (the note's button reloads) is the new build, its workers too;
  // the old build's cache goes.
  assert.equal(await page.evaluate(() => document.querySelector('#newVersion button').textContent), 'Neue Version – Seite neu laden');
  await page.reload();
  assert.equal(await page.evaluate(() => document.documentElement.dataset.build), next.build);
  assert.equal(await page.evaluate(() => document.getElementById('newVersion').hidden), true);
  assert.equal((await run(page, '12')).text, 'Fertig');
  await pressOk(page);
  await page.waitFor(() => !document.getElementById('meaning').hidden, { timeout: 60000 });
  const files = (await marked(page)).map((post) => post.file);
  assert.ok(files.includes('run_worker.js') && files.includes('reihe.js'), `the new build's workers: ${files}`);
  await page.waitFor(async () => {
    const names = await caches.keys();
    return names.length === 1 && names[0].endsWith(document.documentElement.dataset.build);
  });
  assert.deepEqual(await page.errors(), []);
  await page.close();
});
