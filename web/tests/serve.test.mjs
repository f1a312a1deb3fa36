// The page's small server on its own: what it serves, what it refuses, and that a
// failed read answers 500 and the server lives on.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { get } from 'node:http';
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
// A request over plain HTTP, the body as sent (fetch would decode it).
const raw = (path, headers = {}) =>
  new Promise((done, failed) => {
    get(`${url}${path}`, { headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', failed);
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
  const wasm = await raw('/reihe.wasm', { 'Accept-Encoding': 'gzip' });
  assert.equal(wasm.headers['content-type'], 'application/wasm');
  assert.equal(wasm.headers['content-encoding'], 'gzip');
  assert.deepEqual([...gunzipSync(wasm.body)], [0, 97, 115, 109, 1, 0, 0, 0]);
});

test('compresses only where Accept-Encoding gives gzip a weight above 0', async () => {
  const cases = [
    ['gzip', true],
    ['gzip;q=0', false],
    ['gzip; q=0.000, identity', false],
    ['deflate, gzip;q=0.5', true],
    ['br, *;q=0.1', true],
    ['*;q=0', false],
    ['gzip;q=0, *', false],
    ['identity', false],
    ['', false],
  ];
  for (const [accept, compressed] of cases) {
    const { headers, body } = await raw('/reihe.wasm', { 'Accept-Encoding': accept });
    assert.equal(headers['content-encoding'] === 'gzip', compressed, `Accept-Encoding: ${accept}`);
    assert.deepEqual([...(compressed ? gunzipSync(body) : body)], [0, 97, 115, 109, 1, 0, 0, 0], accept);
  }
});

test('answers 304 to a request for the copy it already has, weak, listed or "*"', async () => {
  const plain = (await raw('/index.html', { 'Accept-Encoding': 'identity' })).headers.etag;
  const gzipped = (await raw('/index.html', { 'Accept-Encoding': 'gzip' })).headers.etag;
  assert.match(plain, /^"[^"]+"$/);
  assert.notEqual(gzipped, plain, 'the compressed body has a tag of its own');
  const cases = [
    [plain, 'identity', 304],
    [`W/${plain}`, 'identity', 304],
    [`"other", ${plain}`, 'identity', 304],
    [`"a",W/"b" ,  W/${plain}`, 'identity', 304],
    ['*', 'identity', 304],
    ['"other"', 'identity', 200],
    [gzipped, 'identity', 200],
    [plain, 'gzip', 200],
    [gzipped, 'gzip', 304],
    [`W/${gzipped}`, 'gzip', 304],
  ];
  for (const [noneMatch, accept, status] of cases) {
    const response = await raw('/index.html', { 'If-None-Match': noneMatch, 'Accept-Encoding': accept });
    assert.equal(response.status, status, `If-None-Match: ${noneMatch}, Accept-Encoding: ${accept}`);
    assert.equal(response.headers.etag, accept === 'gzip' ? gzipped : plain);
    if (status === 304) assert.equal(response.body.length, 0);
  }
  // "*" names any file that exists, none that does not.
  assert.equal((await raw('/missing.js', { 'If-None-Match': '*' })).status, 404);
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
