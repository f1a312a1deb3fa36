// Runs the core in WebAssembly, away from the page. The page sends
//   {kind: 'load', module}                    the compiled core (reihe.wasm or
//                                             reihe-nosimd.wasm: one glue), first
//   {kind: 'run', a, separator, stepByStep}   one press of "Rechne"
//   {kind: 'pace'}                            how fast this device adds terms
//   {kind: 'meaning', a, separator, n, width} what a run's numbers mean (n: its
//                                             finishing n, "" for none; width: the
//                                             picture's room on the page, in pixels)
// and the worker answers with what the run shows:
//   {kind: 'alive'}          its scripts have loaded (first)
//   {kind: 'ready'}          the core is instantiated: it takes requests
//   {kind: 'boxes', boxes}   the box texts that changed (null for unchanged)
//   {kind: 'message', text}  the message box ("Fertig", ...)
//   {kind: 'error', text}    the error box ("Gleitkommaüberlauf.")
//   {kind: 'done', ended, frozen, n, reached, ms} the run has ended; ended: it
//                            finished, froze or failed; frozen: s stopped growing
//                            below a; n its finishing n ("" for none); reached the
//                            terms it added or stands for (a decimal text); ms the
//                            time it took in the core
//   {kind: 'pace', termsPerSecond}  the step-by-step run's pace here
//   {kind: 'meaning', text, svg, k, table}  where the page was built with the
//                            mathematics (k: the true n in full, when the text gives
//                            it cut; table: the picture's values, a line a point)
//   {kind: 'failed', text}   the core could not be started or broke off
// "Stop" ends the worker itself; the page starts a new one. The glue beside this
// script is of its build, as is the core the page hands over; asked for with this
// script's query (a retry's).
importScripts(`reihe.js${self.location.search}`);
postMessage({ kind: 'alive' });

// When the run being computed began, for the time a run at once took.
let runStarted = 0;

// The module, once the page has handed over the compiled code: it compiles
// reihe.wasm once for all its workers.
let loaded;
const core = new Promise((resolve) => {
  loaded = resolve;
});

function instantiate(compiled) {
  return createReihe({
    instantiateWasm: (imports, done) => {
      WebAssembly.instantiate(compiled, imports)
        .then((instance) => done(instance, compiled))
        .catch((error) => postMessage({ kind: 'failed', text: String(error) }));
      return {};
    },
    onBoxes: (boxes) => postMessage({ kind: 'boxes', boxes }),
    onMessage: (text) => postMessage({ kind: 'message', text }),
    onError: (text) => postMessage({ kind: 'error', text }),
    onDone: (ended, frozen, n, reached) =>
      postMessage({ kind: 'done', ended, frozen, n, reached, ms: performance.now() - runStarted }),
    onMeaning: (text, svg, k, table) => postMessage({ kind: 'meaning', text, svg, k, table }),
  });
}

// A text of any length through the module's heap: its stack is too small for a
// pasted book.
function withText(module, text, use) {
  const size = module.lengthBytesUTF8(text) + 1;
  const at = module._malloc(size);
  try {
    module.stringToUTF8(text, at, size);
    return use(at);
  } finally {
    module._free(at);
  }
}

function handle(module, data) {
  if (data.kind === 'run') {
    runStarted = performance.now();
    withText(module, data.a, (a) =>
      module.ccall('reiheRun', null, ['number', 'string', 'number'], [a, data.separator, data.stepByStep ? 1 : 0]),
    );
  } else if (data.kind === 'pace') {
    postMessage({ kind: 'pace', termsPerSecond: module._reihePace() });
  } else if (data.kind === 'meaning' && module._reiheMeaning) {
    withText(module, data.a, (a) =>
      module.ccall(
        'reiheMeaning',
        null,
        ['number', 'string', 'string', 'number'],
        [a, data.separator, data.n, data.width],
      ),
    );
  }
}

onmessage = async ({ data }) => {
  if (data.kind === 'load') {
    const module = instantiate(data.module);
    loaded(module);
    module.then(
      () => postMessage({ kind: 'ready' }),
      (error) => postMessage({ kind: 'failed', text: String(error) }),
    );
    return;
  }
  try {
    handle(await core, data);
  } catch (error) {
    // The core broke off (out of memory, a trap): the page says so and ends this worker.
    postMessage({ kind: 'failed', text: String(error) });
  }
};
