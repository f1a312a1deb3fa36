// Runs the core in WebAssembly, away from the page. The page sends
//   {kind: 'run', a, separator, stepByStep}   one press of "Rechne"
//   {kind: 'meaning', a, separator, n}        what a run's numbers mean (n: its
//                                             finishing n, "" for none)
// and the worker answers with what the run shows:
//   {kind: 'boxes', boxes}   the box texts that changed (null for unchanged)
//   {kind: 'message', text}  the message box ("Fertig", ...)
//   {kind: 'error', text}    the error box ("Gleitkommaüberlauf.")
//   {kind: 'done', ended, n} the run has ended; ended: it finished, froze or failed
//   {kind: 'meaning', text, svg}  where the page was built with the mathematics
// "Stop" ends the worker itself; the page starts a new one.
importScripts('reihe.js');

const core = createReihe({
  onBoxes: (boxes) => postMessage({ kind: 'boxes', boxes }),
  onMessage: (text) => postMessage({ kind: 'message', text }),
  onError: (text) => postMessage({ kind: 'error', text }),
  onDone: (ended, n) => postMessage({ kind: 'done', ended, n }),
  onMeaning: (text, svg) => postMessage({ kind: 'meaning', text, svg }),
});

onmessage = async ({ data }) => {
  const module = await core;
  if (data.kind === 'run') {
    module.ccall(
      'reiheRun',
      null,
      ['string', 'string', 'number'],
      [data.a, data.separator, data.stepByStep ? 1 : 0],
    );
  } else if (data.kind === 'meaning' && module._reiheMeaning) {
    module.ccall('reiheMeaning', null, ['string', 'string', 'string'], [data.a, data.separator, data.n]);
  }
};
