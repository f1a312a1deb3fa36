// A small static web server for the built page, on the loopback address only:
//   node web/serve.mjs [FOLDER] [PORT]      (default: build-web/site 8080)
// Also imported by the browser tests (serve()).
import { readFile, realpath, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { gzip } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};
// Worth compressing: everything but the pictures already compressed.
const compressible = new Set(['.html', '.css', '.js', '.mjs', '.wasm', '.webmanifest', '.svg']);
const compress = promisify(gzip);

function answer(response, status, text, headers = {}) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
  response.end(`${text}\n`);
}

// The file a request names, or null: only regular files whose real path, after
// every symbolic link, lies inside the folder.
async function fileFor(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return null;
  }
  const named = resolve(join(root, path.endsWith('/') ? `${path}index.html` : path));
  try {
    const file = await realpath(named);
    if (!file.startsWith(root + sep) || !(await stat(file)).isFile()) return null;
    return file;
  } catch {
    return null; // missing, or a link into nothing
  }
}

// Whether the request's Accept-Encoding takes gzip: named with a weight above 0,
// or not named while "*" has one ("gzip;q=0" refuses it).
function acceptsGzip(header = '') {
  const weights = new Map();
  for (const part of header.split(',')) {
    const [coding, ...parameters] = part.split(';').map((field) => field.trim().toLowerCase());
    if (coding === '') continue;
    const q = parameters.find((p) => p.startsWith('q='));
    weights.set(coding, q === undefined ? 1 : Number(q.slice(2)) || 0);
  }
  return (weights.get('gzip') ?? weights.get('x-gzip') ?? weights.get('*') ?? 0) > 0;
}

// Whether If-None-Match names the representation tagged `tag`: "*", or a list of
// tags of which one matches it weakly (W/"x" and "x" are the same tag here).
function noneMatchHits(header, tag) {
  if (header === undefined) return false;
  if (header.trim() === '*') return true;
  const opaque = (t) => t.trim().replace(/^W\//, '');
  return header.split(',').some((t) => opaque(t) === opaque(tag));
}

// Resolves with the server once it listens on 127.0.0.1:port (0: any free port).
// A file that cannot be read is answered with 500; the server goes on.
// For the tests of a bad network, trouble(url) may say how to fail a request for
// now: 'hang' (never answer), 'slow' (answer after two seconds) or an HTTP status;
// null serves as usual.
export async function serve(folder, port, { trouble = () => null } = {}) {
  const root = await realpath(resolve(folder));
  const server = createServer(async (request, response) => {
    const failing = trouble(request.url);
    if (failing === 'hang') return;
    if (failing === 'slow') await new Promise((later) => setTimeout(later, 2000));
    else if (failing !== null) {
      answer(response, failing, 'Unavailable');
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      answer(response, 405, 'Method not allowed', { Allow: 'GET, HEAD' });
      return;
    }
    const file = await fileFor(root, request.url);
    if (file === null) {
      answer(response, 404, 'Not found');
      return;
    }
    let body;
    let tag;
    const gzipped = compressible.has(extname(file)) && acceptsGzip(request.headers['accept-encoding']);
    try {
      const { size, mtimeMs } = await stat(file);
      // Revalidated, not sent again, while the file stays as it is; the compressed
      // body is another representation, with a tag of its own.
      tag = `"${size.toString(36)}-${Math.trunc(mtimeMs).toString(36)}${gzipped ? '-gz' : ''}"`;
      if (noneMatchHits(request.headers['if-none-match'], tag)) {
        response.writeHead(304, { ETag: tag, 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' });
        response.end();
        return;
      }
      body = await readFile(file); // the page's files are small
    } catch {
      answer(response, 500, 'Cannot read the file');
      return;
    }
    const headers = {
      ETag: tag,
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
      Vary: 'Accept-Encoding',
    };
    if (gzipped) {
      body = await compress(body);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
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
