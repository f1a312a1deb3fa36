// Runs the core in WebAssembly, away from the page. The page sends
//   {kind: 'load', module}                    the compiled core (reihe.wasm or
//                                             reihe-nosimd.wasm: one glue), first
//   {kind: 'run', a, separator, stepByStep}   one press of "Rechne"
//   {kind: 'helpers', ports}                  the run step by step sums ahead on
//                                             other workers, one port to each
//                                             (before the run that uses them)
//   {kind: 'help', port}                      this worker is such a helper: it
//                                             answers the requests on port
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
// A helper says {ready: true} on its port, then takes {id, e, from, to} (n as
// [low, high] 32-bit halves) and answers {id, sum}: the bytes of the core's
// StretchSum, or null for none.
// "Stop" ends the worker itself, and its helpers; the page starts a new one. The
// glue beside this script is of its build, as is the core the page hands over;
// asked for with this script's query (a retry's).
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
// pasted book. (use may return a promise: the text stays until it settles.)
async function withText(module, text, use) {
  const size = module.lengthBytesUTF8(text) + 1;
  const at = module._malloc(size);
  try {
    module.stringToUTF8(text, at, size);
    return await use(at);
  } finally {
    module._free(at);
  }
}

// The stretches of a run step by step, summed by the helpers in the order asked
// for, each helper that is ready given at most `perHelper` at a time (so that
// none waits for the next request while another is still queued). Sums of stretches dropped are
// ignored when they come.
function stretchPool(ports, perHelper = 2) {
  let next = 0; // the id of the next stretch submitted
  let oldest = 0; // the oldest not taken; those below are taken or dropped
  const queued = []; // requests no helper has yet
  const sums = new Map(); // id -> the sum, once it has come
  let waiting = null; // {id, resolve}: the run waits for this sum
  const helpers = ports.map((port) => ({ port, busy: 0, ready: false }));
  const send = () => {
    for (const helper of helpers) {
      while (helper.ready && helper.busy < perHelper && queued.length > 0) {
        ++helper.busy;
        helper.port.postMessage(queued.shift());
      }
    }
  };
  for (const helper of helpers) {
    helper.port.onmessage = ({ data }) => {
      // A helper says first that it is there: one still starting is given nothing.
      if (data.ready) {
        helper.ready = true;
        send();
        return;
      }
      --helper.busy;
      if (data.id >= oldest) sums.set(data.id, data.sum);
      if (waiting?.id === data.id) {
        const { resolve } = waiting;
        waiting = null;
        sums.delete(data.id);
        resolve(data.sum);
      }
      send();
    };
  }
  return {
    submit(e, from, to) {
      queued.push({ id: next++, e, from, to });
      send();
    },
    takeOldest() {
      const id = oldest++;
      if (sums.has(id)) {
        const sum = sums.get(id);
        sums.delete(id);
        return Promise.resolve(sum);
      }
      return new Promise((resolve) => {
        waiting = { id, resolve };
      });
    },
    dropAll() {
      oldest = next;
      queued.length = 0;
      sums.clear();
    },
  };
}

// A helper's answers: each stretch summed by this worker's own core.
function help(module, port) {
  const bytes = module._reiheStretchSumBytes();
  port.onmessage = ({ data }) => {
    const { id, e, from, to } = data;
    let sum;
    try {
      const at = module._reiheSumStretch(e, from[0], from[1], to[0], to[1]);
      sum = at === 0 ? null : module.HEAPU8.slice(at, at + bytes);
    } catch (error) {
      postMessage({ kind: 'failed', text: String(error) });
      return;
    }
    port.postMessage({ id, sum }, sum ? [sum.buffer] : []);
  };
  port.postMessage({ ready: true });
}

// The helpers' ports, once the page has handed them over.
let helperPorts = [];

async function handle(module, data) {
  if (data.kind === 'run') {
    runStarted = performance.now();
    const helpers = data.stepByStep ? helperPorts.length : 0;
    // Step by step on helpers the run waits for their sums: asynchronous.
    await withText(module, data.a, (a) =>
      module.ccall(
        'reiheRun',
        null,
        ['number', 'string', 'number', 'number'],
        [a, data.separator, data.stepByStep ? 1 : 0, helpers],
        { async: helpers > 0 },
      ),
    );
  } else if (data.kind === 'helpers') {
    helperPorts = data.ports;
    module.stretchPool = stretchPool(helperPorts);
  } else if (data.kind === 'help') {
    help(module, data.port);
  } else if (data.kind === 'pace') {
    // With helpers, on the run's own stepper: the pace a run step by step has here.
    const termsPerSecond =
      helperPorts.length > 0
        ? await module.ccall('reihePaceOnHelpers', 'number', ['number'], [helperPorts.length], { async: true })
        : module._reihePace();
    postMessage({ kind: 'pace', termsPerSecond });
  } else if (data.kind === 'meaning' && module._reiheMeaning) {
    await withText(module, data.a, (a) =>
      module.ccall(
        'reiheMeaning',
        null,
        ['number', 'string', 'string', 'number'],
        [a, data.separator, data.n, data.width],
      ),
    );
  }
}

let requests = Promise.resolve();
onmessage = ({ data }) => {
  if (data.kind === 'load') {
    const module = instantiate(data.module);
    loaded(module);
    module.then(
      () => postMessage({ kind: 'ready' }),
      (error) => postMessage({ kind: 'failed', text: String(error) }),
    );
    return;
  }
  // One request after another: a run that waits for its helpers' sums has left
  // the core in the middle of a call, which no other call may enter.
  requests = requests.then(async () => {
    try {
      await handle(await core, data);
    } catch (error) {
      // The core broke off (out of memory, a trap): the page says so and ends this worker.
      postMessage({ kind: 'failed', text: String(error) });
    }
  });
};
