// A small static web server for the built page, on the loopback address only:
//   node web/serve.mjs [FOLDER] [PORT]      (default: build-web/site 8080)
// Also imported by the browser tests (serve()).
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// Resolves with the server once it listens on 127.0.0.1:port (0: any free port).
export function serve(folder, port) {
  const root = resolve(folder);
  const server = createServer((request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      path = null;
    }
    // Only files inside the folder, and only GET and HEAD.
    const file = path === null ? null : resolve(join(root, path.endsWith('/') ? `${path}index.html` : path));
    const inside = file !== null && (file === root || file.startsWith(root + sep));
    let size = -1;
    try {
      if (inside && (request.method === 'GET' || request.method === 'HEAD')) {
        const stat = statSync(file);
        if (stat.isFile()) size = stat.size;
      }
    } catch {
      size = -1;
    }
    if (size < 0) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end('Not found\n');
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Content-Length': size,
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
    });
    if (request.method === 'HEAD') response.end();
    else createReadStream(file).pipe(response);
  });
  return new Promise((listening, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => listening(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] ?? 'build-web/site';
  const port = Number(process.argv[3] ?? 8080);
  const server = await serve(folder, port);
  console.log(`Die gelvante Reihe: http://127.0.0.1:${server.address().port}/`);
}
