// Keeps the page usable offline and on a network that hangs or fails, and every
// open tab on the build it was loaded with.
//
// Each build's own files (its modules, styles, worker script, glue and cores)
// stand in a folder named by its version, beside index.html, which names that
// folder: a page asks only for files of its build. This worker caches its build's
// files when it installs, the cores only once a browser runs one (each needs only
// one of them), and answers from its caches at once. A new build comes with a new
// worker, which takes over at once, so the next load is the new build; a tab still
// open on an older one goes on asking for that one's folder and gets it from that
// build's cache, kept as long as a page of it is open. A file the network does not
// give in full (an error, a 404, a 503, no answer in time) never enters a cache,
// so a broken update leaves the version that works.
//
// The build writes the version and the lists (stamp_site.mjs).
const version = 'unstamped';
const files = [];
const onDemand = [];
const prefix = 'gelvante-reihe-';
const cacheName = prefix + version;
// A request the caches cannot answer goes to the network; a server that does not
// start to answer in this time is given up, so that the page does not wait for ever.
const networkTimeoutMs = 3000;
// Installing, each file is given this long to arrive whole.
const installTimeoutMs = 30000;
const onDemandUrls = new Set(onDemand.map((file) => new URL(file, self.location).href));

function fromNetwork(request) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), networkTimeoutMs);
  return fetch(request, { signal: controller.signal }).finally(() => clearTimeout(timer));
}

async function cacheWhole(cache, file) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), installTimeoutMs);
  try {
    const response = await fetch(file, { signal: controller.signal });
    if (!response.ok) throw new Error(`${file}: ${response.status}`);
    await cache.put(file, response);
  } finally {
    clearTimeout(timer);
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => Promise.all(files.map((file) => cacheWhole(cache, file))))
      .then(() => self.skipWaiting()),
  );
});

// The build of each open page, as it says; null for one that does not say (a
// page of a build from before the folders, or one not listening yet).
async function openBuilds() {
  const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  return Promise.all(
    pages.map(
      (page) =>
        new Promise((answer) => {
          const channel = new MessageChannel();
          const timer = setTimeout(() => answer(null), 2000);
          channel.port1.onmessage = ({ data }) => {
            clearTimeout(timer);
            answer(data);
          };
          page.postMessage({ kind: 'which build' }, [channel.port2]);
        }),
    ),
  );
}

// Every other build's cache goes once no open page is of that build.
async function pruneCaches() {
  const builds = await openBuilds();
  if (builds.includes(null)) return; // a page that cannot say keeps them all
  const kept = new Set([cacheName, ...builds.map((build) => prefix + build)]);
  const names = await caches.keys();
  await Promise.all(names.filter((n) => n.startsWith(prefix) && !kept.has(n)).map((n) => caches.delete(n)));
}

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim().then(pruneCaches));
});

// A page hands over the core it downloaded before this worker was there (a first
// visit), and so says that it is open.
self.addEventListener('message', (event) => {
  const { data } = event;
  if (data?.kind !== 'keep') return;
  const keep = async () => {
    if (!onDemandUrls.has(data.url)) return; // of another build
    const cache = await caches.open(cacheName);
    if (await cache.match(data.url)) return;
    await cache.put(data.url, new Response(data.bytes, { headers: { 'Content-Type': 'application/wasm' } }));
  };
  event.waitUntil(keep().then(pruneCaches));
});

// This build's file; or, for a page of another build, that build's.
async function fromCaches(request) {
  const own = await (await caches.open(cacheName)).match(request, { ignoreSearch: true });
  if (own) return own;
  for (const name of await caches.keys()) {
    if (!name.startsWith(prefix) || name === cacheName) continue;
    const other = await (await caches.open(name)).match(request, { ignoreSearch: true });
    if (other) return other;
  }
  return null;
}

async function answer(event) {
  const cached = await fromCaches(event.request);
  if (cached) return cached;
  const response = await fromNetwork(event.request);
  // The core this browser runs, kept once it has come whole.
  const url = event.request.url.split(/[?#]/)[0];
  if (response.ok && onDemandUrls.has(url)) {
    const copy = response.clone();
    event.waitUntil(caches.open(cacheName).then((cache) => cache.put(url, copy)));
  }
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(event).catch(() => Response.error()));
});
