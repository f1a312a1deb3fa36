// The page's side of the form: "Rechne" starts a run in a Web Worker, the boxes
// show what it reports, "Stop" ends it. The numbers all come from the core.
import { coreFile } from './core_choice.js';
import { decimalSeparator } from './decimal_separator.js';
import { afterTheBoxes, showError, showMessage } from './dialogs.js';
import { grouped, unbroken } from './digit_groups.js';
import { coreLoader } from './load_core.js';
import { AT_ONCE, atOnceNote, chosenPace, rememberPace } from './pace.js';
import { FAILED_TO_START, READY, STARTING, startCoreWorker } from './worker_life.js';

const field = (id) => document.getElementById(id);
const Ea = field('Ea');
const Button1 = field('Button1');
const Button2 = field('Button2');
const boxes = { Ea, En: field('En'), Es: field('Es'), Eungefaehr: field('Eungefaehr'), EZeit: field('EZeit') };

const texts = {
  loadFailed: 'Das Rechenwerk der Seite konnte nicht geladen werden. Bitte die Seite neu laden.',
  runFailed: 'Die Rechnung ist mit einem Fehler abgebrochen. Bitte noch einmal „Rechne“ drücken.',
  meaningFailed: 'Was die Zahlen bedeuten, konnte hier nicht berechnet werden.',
};

// This build's own files stand in a folder of its own, beside index.html (the
// build names it): the page, its workers and its core are always of one build,
// whatever a server holds by now. The folder's name is the build's (<html
// data-build>).
const here = (file) => new URL(file, import.meta.url).href;
const build = new URL('.', import.meta.url).pathname.split('/').at(-2);

// The pace below the form: step by step unless chosen otherwise.
const paceChoices = [...document.querySelectorAll('input[name="pace"]')];
const paceNote = field('paceNote');
const chosen = chosenPace(location.search, window.localStorage);
for (const choice of paceChoices) {
  choice.checked = choice.value === chosen;
  choice.addEventListener('change', () => rememberPace(choice.value, window.localStorage));
}
const stepByStepChosen = () => paceChoices.find((choice) => choice.checked)?.value !== AT_ONCE;
// This device's pace step by step, measured once, when a run at once first needs it.
let termsPerSecond = null;
let onPace = null;

// The core, decided before anything is fetched: reihe.wasm, or reihe-nosimd.wasm
// where the engine has no 128-bit vectors or "?ohne-simd" asks for it; <html
// data-core> says which. Compiled once for every worker; both share one glue.
const core = coreFile(location.search);
document.documentElement.dataset.core = core;
document.documentElement.dataset.build = build;
const coreUrl = here(core);
const compiledCore = coreLoader(coreUrl, { onBytes: keepOffline });
// After a worker that could not start, the next asks for its scripts under a
// query of its own: a browser may hold a new request back behind one for the same
// address that still hangs. (The service worker's caches ignore the query.)
let failedStarts = 0;
const workerScript = () => here(failedStarts ? `run_worker.js?retry=${failedStarts}` : 'run_worker.js');
const newWorker = ({ onFailure, ...handlers }) =>
  startCoreWorker({
    spawn: () => new Worker(workerScript()),
    core: compiledCore,
    onFailure: (state, why) => {
      if (state === FAILED_TO_START) ++failedStarts;
      onFailure(state, why);
    },
    ...handlers,
  });

// Until the core is ready, the page says so (after a moment, so that a fast start
// shows nothing).
const coreLoading = field('coreLoading');
function sayLoading(w, at = 300) {
  const timer = setTimeout(() => {
    if (w === worker && w.state === STARTING) coreLoading.hidden = false;
  }, at);
  w.ready.then(() => {
    clearTimeout(timer);
    if (w === worker) coreLoading.hidden = true;
  });
}

// A run step by step sums ahead on helper workers, one a core (the run's worker
// only joins their sums; more than 16 would add little but memory), each with its
// own instance of the core and a MessagePort to the run's worker: no memory is
// shared, so the page needs no cross-origin isolation. "?helfer=N" takes N
// (0: the run's worker alone), for comparisons.
const helperCount = (() => {
  const asked = new URLSearchParams(location.search).get('helfer');
  if (asked !== null && /^\d+$/.test(asked)) return Math.min(Number(asked), 64);
  const cores = navigator.hardwareConcurrency || 1;
  return cores > 1 ? Math.min(cores, 16) : 0;
})();

// The worker of the runs: started with the page and after each "Stop", so that a
// run starts at once; after a failure only by the next "Rechne". Its helpers are
// started with its first run step by step and end with it.
let worker = null;
let helpers = [];
let helpersOf = null; // the worker they help
let running = false;
let run = null; // the run being shown: its a, separator and pace
let outcome = ''; // the text of the box that ended it

function stopHelpers() {
  for (const helper of helpers) helper.stop();
  helpers = [];
  helpersOf = null;
}

function startWorker() {
  stopHelpers();
  const w = newWorker({
    onMessage: (data) => runMessage(w, data),
    onFailure: (state, why) => {
      console.warn(`the core's worker ${state}: ${why}`);
      if (w !== worker) return;
      stopHelpers();
      running = false;
      showError(state === FAILED_TO_START ? texts.loadFailed : texts.runFailed);
    },
  });
  worker = w;
  sayLoading(w);
  return w;
}

// After the boxes of a run are closed, one sentence for screen readers.
const announcement = field('announcement');
function announce(sentence) {
  afterTheBoxes().then(() => {
    announcement.textContent = sentence;
  });
}

// The outcome, with the run's n and s where it has any: a rejected a has none,
// whatever the boxes still show of the run before.
function outcomeSentence(text, withNumbers) {
  const said = text.replace(/[.!]$/, '');
  const n = boxes.En.value.trim();
  const s = boxes.Es.value.trim();
  return withNumbers && n !== '' ? `${said}. n = ${n}, s = ${s}.` : `${said}.`;
}

function runMessage(w, data) {
  switch (data.kind) {
    case 'boxes':
      for (const [name, value] of Object.entries(data.boxes)) {
        if (value !== null) boxes[name].value = value;
      }
      break;
    case 'message':
      outcome = data.text;
      showMessage(data.text);
      break;
    case 'error':
      outcome = data.text;
      showError(data.text);
      break;
    case 'done':
      running = false;
      announce(outcomeSentence(outcome, data.ended));
      if (data.ended) explain(run, data.n);
      if (data.ended && !run.stepByStep && data.reached) noteAtOnce(w, data);
      break;
    case 'pace':
      termsPerSecond = data.termsPerSecond;
      onPace?.();
      break;
  }
}

// After a run at once: what was done instead of adding the terms.
function noteAtOnce(w, { ms, reached, frozen }) {
  const shown = run;
  const show = () => {
    onPace = null;
    if (run !== shown) return; // a new run has begun
    paceNote.textContent = atOnceNote({ ms, reached, frozen, termsPerSecond, separator: shown.separator });
    paceNote.hidden = false;
  };
  // A run that never ends needs no pace.
  if (frozen || termsPerSecond !== null) return show();
  onPace = show;
  startHelpers(w);
  w.post({ kind: 'pace' });
}

// Below the form, after a run: what its numbers mean, and their picture. They
// take a while, so a worker of their own computes them; a new run and "Stop" end it.
const meaning = field('meaning');
let plotUrl = null;
let explainer = null;

function endExplaining() {
  explainer?.stop();
  explainer = null;
}

// The picture's room: the section's width less its frame (the section is hidden
// until the picture comes; the choice of pace above it is as wide).
const pictureRoom = () => Math.floor(field('pace').getBoundingClientRect().width) - 2;

function explain(shown, n) {
  endExplaining();
  const e = newWorker({
    onMessage: (data) => {
      if (data.kind !== 'meaning') return;
      e.stop();
      showMeaning(data.text, data.svg, data.k, data.table);
    },
    onFailure: () => {
      if (e === explainer) showMeaning(texts.meaningFailed, null, '');
    },
  });
  explainer = e;
  e.ready.then((ready) => {
    if (ready) e.post({ kind: 'meaning', a: shown.a, separator: shown.separator, n, width: pictureRoom() });
  });
}

// The picture's values, for readers who do not see it. Each cell carries its
// column's name, which a narrow screen shows beside it.
function fillTable(lines) {
  const body = field('meaningRows');
  const names = [...document.querySelectorAll('#meaningTable thead th')].map((th) => th.textContent);
  body.replaceChildren(
    ...lines
      .split('\n')
      .filter((line) => line !== '')
      .map((line) => {
        const row = document.createElement('tr');
        line.split('\t').forEach((value, i) => {
          const cell = document.createElement(i === 0 ? 'th' : 'td');
          if (i === 0) cell.scope = 'row';
          cell.dataset.label = names[i];
          cell.textContent = unbroken(value);
          row.append(cell);
        });
        return row;
      }),
  );
  field('meaningTable').hidden = lines === '';
}

function showMeaning(text, svg, k, table = '') {
  // Once the boxes are closed, so that screen readers hear it.
  afterTheBoxes().then(() => {
    field('meaningText').textContent = unbroken(text);
    const whole = field('meaningWholeK');
    whole.hidden = !k;
    field('meaningK').textContent = k ? grouped(k) : '';
    const plot = field('meaningPlot');
    if (plotUrl) URL.revokeObjectURL(plotUrl);
    plotUrl = svg ? URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' })) : null;
    plot.hidden = !svg;
    if (plotUrl) plot.src = plotUrl;
    fillTable(table);
    meaning.hidden = false;
  });
}

async function Button1Click() {
  // A click during a run starts no second run, as in the window.
  if (running) return;
  running = true;
  meaning.hidden = true;
  paceNote.hidden = true;
  announcement.textContent = '';
  endExplaining();
  // A worker that failed is tried once more; a click while the core still loads
  // waits for it.
  const w = worker.state === STARTING || worker.state === READY ? worker : startWorker();
  if (w.state === STARTING) coreLoading.hidden = false;
  const wanted = { a: Ea.value, separator: decimalSeparator(), stepByStep: stepByStepChosen() };
  if (!(await w.ready) || w !== worker || !running) return; // failed (its box says so) or stopped
  run = wanted;
  outcome = '';
  if (run.stepByStep) startHelpers(w);
  w.post({ kind: 'run', ...run });
}

// The helpers of the run's worker w, started with its first run step by step (or
// the pace's measurement), one after another (WebKit fails some of many worker
// scripts asked for at once from its service worker), each given its port once it
// is ready: the run's worker may ask before, a port keeps what it is sent. One
// that fails fails the run, with the run's one box.
async function startHelpers(w) {
  if (helpersOf === w) return;
  helpersOf = w;
  const channels = Array.from({ length: helperCount }, () => new MessageChannel());
  if (channels.length === 0) return;
  const ports = channels.map((channel) => channel.port1);
  w.post({ kind: 'helpers', ports }, ports);
  for (const { port2 } of channels) {
    if (w !== worker || w.state !== READY) return; // stopped or failed meanwhile
    const helper = newWorker({
      onMessage: () => {},
      onFailure: (state, why) => w.fail(`a helper ${state}: ${why}`),
    });
    helpers.push(helper);
    if (!(await helper.ready)) return;
    helper.post({ kind: 'help', port: port2 }, [port2]);
  }
}

function Button2Click() {
  // What the numbers mean is no longer wanted either.
  endExplaining();
  if (!running) return;
  // The run cannot be asked to stop from outside; its worker is ended instead,
  // and its helpers with the next one's start. The boxes keep the last report shown.
  worker.stop();
  running = false;
  startWorker();
  announce(outcomeSentence('Gestoppt', true));
}

startWorker();
Button1.addEventListener('click', Button1Click);
Button2.addEventListener('click', Button2Click);

// Offline: the service worker keeps this build's files, the core this browser
// runs among them (the other one is never fetched), and each build's files while
// a page of it is open. It asks each page which build it is.
const offline = 'serviceWorker' in navigator ? navigator.serviceWorker : null;
function keepOffline(bytes) {
  // The download itself, so that a first visit fetches the core only once.
  offline?.ready.then((registration) => registration.active?.postMessage({ kind: 'keep', url: coreUrl, bytes }));
}

// A new build that takes over while this page is open: this page goes on with its
// own, and offers the new one.
const newVersion = field('newVersion');
newVersion.querySelector('button').addEventListener('click', () => location.reload());
if (offline) {
  let controlled = offline.controller !== null;
  offline.addEventListener('controllerchange', () => {
    if (controlled) newVersion.hidden = false;
    controlled = true;
  });
  offline.addEventListener('message', (event) => {
    if (event.data?.kind === 'which build') event.ports[0]?.postMessage(build);
  });
  offline.startMessages();
  offline.register('service_worker.js').catch(() => {
    // Without it the page works as before, only not offline.
  });
}
