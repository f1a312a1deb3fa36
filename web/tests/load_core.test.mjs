// The core's download without a browser: a server that answers, fails, hangs or
// trickles, on the loopback address.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, test } from 'node:test';

import { coreLoader, download } from '../load_core.js';

// The smallest valid module: the header alone.
const emptyModule = Buffer.from([0, 97, 115, 109, 1, 0, 0, 0]);
const requests = [];
let failNext = 0;
let server;
let url;
before(async () => {
  server = createServer((request, response) => {
    requests.push(request.url);
    if (request.url === '/hang') return; // never answers
    if (request.url === '/stall') {
      response.writeHead(200);
      response.write(emptyModule.subarray(0, 4)); // then nothing more
      return;
    }
    if (request.url === '/trickle') {
      // A slow line: the whole module, a byte every 60 ms (0.5 s in all).
      response.writeHead(200);
      let i = 0;
      const timer = setInterval(() => {
        if (i === emptyModule.length) {
          clearInterval(timer);
          response.end();
        } else {
          response.write(emptyModule.subarray(i, ++i));
        }
      }, 60);
      return;
    }
    if (failNext > 0) {
      --failNext;
      response.writeHead(500).end('broken');
      return;
    }
    response.writeHead(200, { 'Content-Type': 'application/wasm' }).end(emptyModule);
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  url = `http://127.0.0.1:${server.address().port}`;
});
after(() => {
  server.closeAllConnections();
  server.close();
});

test('a file that hangs, stalls or fails is an error; one that trickles in is not', async () => {
  const started = Date.now();
  await assert.rejects(download(`${url}/hang`, 300), /nothing for 300 ms/);
  await assert.rejects(download(`${url}/stall`, 300), /nothing for 300 ms/);
  assert.ok(Date.now() - started < 2000, `${Date.now() - started} ms`);
  failNext = 1;
  await assert.rejects(download(`${url}/reihe.wasm`, 300), /500/);
  assert.deepEqual([...(await download(`${url}/trickle`, 300))], [...emptyModule]);
});

test('compiled once for every caller; after a failure the next one tries again', async () => {
  requests.length = 0;
  failNext = 1;
  const core = coreLoader(`${url}/reihe.wasm`, { stallMs: 1000 });
  await assert.rejects(core(), /500/);
  const [first, second] = await Promise.all([core(), core()]);
  assert.ok(first instanceof WebAssembly.Module);
  assert.equal(first, second);
  assert.equal(await core(), first);
  assert.deepEqual(requests, ['/reihe.wasm', '/reihe.wasm']);
});
