// Runs the core in WebAssembly, away from the page. One message starts a run:
// {a, separator, stepByStep}. The worker answers with what the run shows:
//   {kind: 'boxes', boxes}   the box texts that changed (null for unchanged)
//   {kind: 'message', text}  the message box ("Fertig", ...)
//   {kind: 'error', text}    the error box ("Gleitkommaüberlauf.")
//   {kind: 'done'}           the run has ended
// "Stop" ends the worker itself; the page starts a new one.
importScripts('reihe.js');

const core = createReihe({
  onBoxes: (boxes) => postMessage({ kind: 'boxes', boxes }),
  onMessage: (text) => postMessage({ kind: 'message', text }),
  onError: (text) => postMessage({ kind: 'error', text }),
});

onmessage = async ({ data }) => {
  const module = await core;
  module.ccall(
    'reiheRun',
    null,
    ['string', 'string', 'number'],
    [data.a, data.separator, data.stepByStep ? 1 : 0],
  );
  postMessage({ kind: 'done' });
};
