// Keeps the page usable offline once it has been loaded: every file of the page
// is cached at install. Online, each request goes to the network first (so that
// a new version shows at once) and refreshes the cache; offline, the cache answers.
const cacheName = 'gelvante-reihe';
const files = [
  './',
  'index.html',
  'form.css',
  'style.css',
  'page.js',
  'pace.js',
  'dialogs.js',
  'decimal_separator.js',
  'run_worker.js',
  'reihe.js',
  'reihe.wasm',
  'manifest.webmanifest',
  'gelvante-reihe.svg',
  'gelvante-reihe-256.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.addAll(files))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          event.waitUntil(caches.open(cacheName).then((cache) => cache.put(request, copy)));
        }
        return response;
      })
      .catch(() =>
        caches.match(request, { ignoreSearch: true }).then((cached) => cached ?? Response.error()),
      ),
  );
});
