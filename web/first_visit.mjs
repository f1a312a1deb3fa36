// What a first visit downloads, in each engine: a fresh page opened, its service
// worker installed, then every byte the server sent until the network has been
// quiet for two seconds (headers included), and the files asked for.
//   node web/first_visit.mjs [--browser=chromium,firefox,webkit]
// (default: the three engines). REIHE_SITE: the built page (build-web/site).
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, openPage, startBrowser } from './tests/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const site = process.env.REIHE_SITE ?? resolve(root, 'build-web/site');
const browserArg = process.argv.slice(2).find((arg) => arg.startsWith('--browser='));
const used = browserArg ? browserArg.slice('--browser='.length).split(',') : engines;
const pause = (ms) => new Promise((later) => setTimeout(later, ms));

for (const engine of used) {
  const session = await startBrowser(site, engine);
  try {
    const sockets = new Set();
    const asked = [];
    let last = Date.now();
    session.server.on('connection', (socket) => sockets.add(socket));
    session.server.on('request', (request, response) => {
      last = Date.now();
      response.on('finish', () => {
        last = Date.now();
        asked.push(`${request.url} ${response.statusCode}`);
      });
    });
    const page = await openPage(session);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    while (Date.now() - last < 2000) await pause(200);
    const bytes = [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0);
    console.log(`${engine}: ${bytes} bytes in ${asked.length} answers`);
    for (const line of asked.sort()) console.log(`  ${line}`);
    await page.close();
  } finally {
    await session.close();
  }
}
