// Keeps the page usable offline and on a network that hangs or fails: every file
// of the page is cached when this worker installs, and answered from that cache at
// once. A new build of the page comes with a new worker (its version below), which
// caches the new files beside the old ones and serves them from the next load on;
// a file the network does not give in full (an error, a 404, a 503) never enters
// the cache, so a broken update leaves the version that works.
//
// The build writes the list (web/CMakeLists.txt names the files) and the version
// (stamp_service_worker.mjs).
const version = 'unstamped';
const files = [];
const cacheName = `gelvante-reihe-${version}`;
// A request the cache cannot answer goes to the network; a server that takes
// longer than this is given up, so that the page does not wait for ever.
const networkTimeoutMs = 3000;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.addAll(files))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((name) => name.startsWith('gelvante-reihe') && name !== cacheName)
            .map((name) => caches.delete(name)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

function fromNetwork(request) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), networkTimeoutMs);
  return fetch(request, { signal: controller.signal }).finally(() => clearTimeout(timer));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches
      .open(cacheName)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((cached) => cached ?? fromNetwork(request))
      .catch(() => Response.error()),
  );
});
