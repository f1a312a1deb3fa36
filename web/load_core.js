// The core, fetched and compiled once for all the page's workers. A download that
// stalls (nothing arrives for `stallMs`) counts as failed, as does any answer but
// the whole file; after a failure the next caller tries again. onBytes(bytes)
// sees each whole download (the service worker keeps it).
export function coreLoader(
  url,
  { stallMs = 6000, fetch = globalThis.fetch, compile = (b) => WebAssembly.compile(b), onBytes = () => {} } = {},
) {
  let compiled = null;
  return () => {
    compiled ??= download(url, stallMs, fetch)
      .then((bytes) => {
        const module = compile(bytes);
        onBytes(bytes);
        return module;
      })
      .catch((error) => {
        compiled = null;
        throw error;
      });
    return compiled;
  };
}

// The bytes at url, or an error once the answer stops for stallMs.
export async function download(url, stallMs, fetch = globalThis.fetch) {
  const controller = new AbortController();
  let timer;
  const wait = () => {
    clearTimeout(timer);
    timer = setTimeout(() => controller.abort(new Error(`${url}: nothing for ${stallMs} ms`)), stallMs);
  };
  wait();
  try {
    const response = await fetch(url, { signal: controller.signal });
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    const reader = response.body.getReader();
    const chunks = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      wait();
    }
    const bytes = new Uint8Array(chunks.reduce((size, chunk) => size + chunk.length, 0));
    chunks.reduce((at, chunk) => (bytes.set(chunk, at), at + chunk.length), 0);
    return bytes;
  } finally {
    clearTimeout(timer);
  }
}
