// The page's small server on its own: what it serves, what it refuses, and that a
// failed read answers 500 and the server lives on.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { gunzipSync } from 'node:zlib';

import { serve } from '../serve.mjs';

let folder;
let outside;
let server;
let url;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'reihe-serve-'));
  outside = mkdtempSync(join(tmpdir(), 'reihe-outside-'));
  writeFileSync(join(folder, 'index.html'), '<!doctype html><title>Reihe</title>');
  writeFileSync(join(folder, 'reihe.wasm'), Buffer.from([0, 97, 115, 109, 1, 0, 0, 0]));
  writeFileSync(join(outside, 'secret.txt'), 'not for the page');
  mkdirSync(join(folder, 'sub'));
  symlinkSync(join(outside, 'secret.txt'), join(folder, 'secret.txt'));
  symlinkSync(join(folder, 'index.html'), join(folder, 'sub', 'again.html'));
  server = await serve(folder, 0);
  url = `http://127.0.0.1:${server.address().port}`;
});
after(() => {
  server?.close();
  rmSync(folder, { recursive: true, force: true });
  rmSync(outside, { recursive: true, force: true });
});

test('serves the files with their types, compressed when asked', async () => {
  const page = await fetch(`${url}/`, { headers: { 'Accept-Encoding': 'identity' } });
  assert.equal(page.status, 200);
  assert.equal(page.headers.get('content-type'), 'text/html; charset=utf-8');
  assert.equal(page.headers.get('x-content-type-options'), 'nosniff');
  assert.match(await page.text(), /<title>Reihe/);
  const wasm = await new Promise((done) => {
    // fetch would decode it: read the raw bytes over HTTP.
    import('node:http').then(({ get }) =>
      get(`${url}/reihe.wasm`, { headers: { 'Accept-Encoding': 'gzip' } }, (response) => {
        const chunks = [];
        response.on('data', (c) => chunks.push(c));
        response.on('end', () => done({ response, body: Buffer.concat(chunks) }));
      }),
    );
  });
  assert.equal(wasm.response.headers['content-type'], 'application/wasm');
  assert.equal(wasm.response.headers['content-encoding'], 'gzip');
  assert.deepEqual([...gunzipSync(wasm.body)], [0, 97, 115, 109, 1, 0, 0, 0]);
});

test('answers 304 to a request for the copy it already has', async () => {
  const first = await fetch(`${url}/index.html`);
  const tag = first.headers.get('etag');
  assert.ok(tag);
  await first.arrayBuffer();
  const again = await fetch(`${url}/index.html`, { headers: { 'If-None-Match': tag } });
  assert.equal(again.status, 304);
  const other = await fetch(`${url}/index.html`, { headers: { 'If-None-Match': '"other"' } });
  assert.equal(other.status, 200);
  await other.arrayBuffer();
});

test('refuses what lies outside, methods other than GET and HEAD, and survives a failed read', async () => {
  const cases = [
    ['GET', '/../etc/passwd', 404],
    ['GET', '/%2e%2e/%2e%2e/etc/passwd', 404],
    ['GET', '/secret.txt', 404], // a link out of the folder
    ['GET', '/sub/again.html', 200], // a link within it
    ['GET', '/missing.js', 404],
    ['GET', '/sub', 404],
    ['POST', '/', 405],
    ['DELETE', '/index.html', 405],
    ['HEAD', '/', 200],
  ];
  for (const [method, path, status] of cases) {
    const response = await fetch(url + path, { method });
    assert.equal(response.status, status, `${method} ${path}`);
    if (status === 405) assert.equal(response.headers.get('allow'), 'GET, HEAD');
    await response.arrayBuffer();
  }
});

test('a file that cannot be read is answered with 500, and the server goes on', async () => {
  // A process's memory as the kernel shows it: a regular file whose read fails.
  const proc = await serve('/proc/self', 0);
  const at = `http://127.0.0.1:${proc.address().port}`;
  try {
    assert.equal((await fetch(`${at}/mem`)).status, 500);
    assert.equal((await fetch(`${at}/cmdline`)).status, 200);
  } finally {
    proc.close();
  }
});
