// Runs the core in WebAssembly, away from the page. The page sends
//   {kind: 'run', a, separator, stepByStep}   one press of "Rechne"
//   {kind: 'pace'}                            how fast this device adds terms
//   {kind: 'meaning', a, separator, n}        what a run's numbers mean (n: its
//                                             finishing n, "" for none)
// and the worker answers with what the run shows:
//   {kind: 'boxes', boxes}   the box texts that changed (null for unchanged)
//   {kind: 'message', text}  the message box ("Fertig", ...)
//   {kind: 'error', text}    the error box ("Gleitkommaüberlauf.")
//   {kind: 'done', ended, n, reached, ms} the run has ended; ended: it finished,
//                            froze or failed; n its finishing n ("" for none); reached
//                            the terms it added or stands for (a decimal text); ms
//                            the time it took in the core
//   {kind: 'pace', termsPerSecond}  the step-by-step run's pace here
//   {kind: 'meaning', text, svg}  where the page was built with the mathematics
// "Stop" ends the worker itself; the page starts a new one.
importScripts('reihe.js');

const core = createReihe({
  onBoxes: (boxes) => postMessage({ kind: 'boxes', boxes }),
  onMessage: (text) => postMessage({ kind: 'message', text }),
  onError: (text) => postMessage({ kind: 'error', text }),
  onDone: (ended, n, reached) =>
    postMessage({ kind: 'done', ended, n, reached, ms: performance.now() - runStarted }),
  onMeaning: (text, svg) => postMessage({ kind: 'meaning', text, svg }),
});

// When the run being computed began, for the time a run at once took.
let runStarted = 0;

onmessage = async ({ data }) => {
  const module = await core;
  if (data.kind === 'run') {
    runStarted = performance.now();
    module.ccall(
      'reiheRun',
      null,
      ['string', 'string', 'number'],
      [data.a, data.separator, data.stepByStep ? 1 : 0],
    );
  } else if (data.kind === 'pace') {
    postMessage({ kind: 'pace', termsPerSecond: module._reihePace() });
  } else if (data.kind === 'meaning' && module._reiheMeaning) {
    module.ccall('reiheMeaning', null, ['string', 'string', 'string'], [data.a, data.separator, data.n]);
  }
};
