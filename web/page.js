// The page's side of the form: "Rechne" starts a run in a Web Worker, the boxes
// show what it reports, "Stop" ends it. The numbers all come from the core.
import { coreFile } from './core_choice.js';
import { decimalSeparator } from './decimal_separator.js';
import { afterTheBoxes, showError, showMessage } from './dialogs.js';
import { AT_ONCE, atOnceNote, chosenPace, grouped, rememberPace } from './pace.js';

const field = (id) => document.getElementById(id);
const Ea = field('Ea');
const Button1 = field('Button1');
const Button2 = field('Button2');
const boxes = { Ea, En: field('En'), Es: field('Es'), Eungefaehr: field('Eungefaehr'), EZeit: field('EZeit') };

const texts = {
  loadFailed: 'Das Rechenwerk der Seite konnte nicht geladen werden. Bitte die Seite neu laden.',
  runFailed: 'Die Rechnung ist mit einem Fehler abgebrochen.',
  meaningFailed: 'Was die Zahlen bedeuten, konnte hier nicht berechnet werden.',
};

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

// The core, compiled once for every worker: one download of reihe.wasm a version
// (the service worker keeps it), or of reihe-nosimd.wasm where the engine has no
// 128-bit vectors or "?ohne-simd" asks for it; <html data-core> says which. Both
// share one glue, reihe.js. A failed load is tried again at the next run.
const core = coreFile(location.search);
document.documentElement.dataset.core = core;
let compiled = null;
function compiledCore() {
  compiled ??= fetch(core)
    .then((response) => {
      if (!response.ok) throw new Error(`${core}: ${response.status}`);
      return response.arrayBuffer();
    })
    .then((bytes) => WebAssembly.compile(bytes))
    .catch((error) => {
      compiled = null;
      throw error;
    });
  return compiled;
}

function newWorker(onFailure) {
  const w = new Worker('run_worker.js');
  compiledCore().then(
    (module) => w.postMessage({ kind: 'load', module }),
    () => onFailure(texts.loadFailed),
  );
  // What broke in the worker outside the core's own error box.
  w.onerror = (event) => {
    event.preventDefault();
    onFailure(texts.runFailed);
  };
  return w;
}

// A worker waits for each run; a stopped one is replaced at once, so that the
// next run starts as fast as the first.
let worker = null;
let running = false;

// After the boxes of a run are closed, one sentence for screen readers.
const announcement = field('announcement');
function announce(sentence) {
  afterTheBoxes().then(() => {
    announcement.textContent = sentence;
  });
}

function outcomeSentence(outcome) {
  const said = outcome.replace(/[.!]$/, '');
  const n = boxes.En.value.trim();
  const s = boxes.Es.value.trim();
  return n === '' ? `${said}.` : `${said}. n = ${n}, s = ${s}.`;
}

function runFailed(w, text) {
  if (w !== worker) return;
  if (text === texts.loadFailed) {
    w.loadFailed = true; // the next "Rechne" tries again
    if (!running) return;
  } else {
    w.terminate();
    worker = startWorker();
  }
  running = false;
  showError(text);
}

function startWorker() {
  const w = newWorker((text) => runFailed(w, text));
  w.onmessage = ({ data }) => {
    if (w !== worker) return; // from a worker already stopped
    switch (data.kind) {
      case 'boxes':
        for (const [name, value] of Object.entries(data.boxes)) {
          if (value !== null) boxes[name].value = value;
        }
        break;
      case 'message':
        showMessage(data.text);
        announce(outcomeSentence(data.text));
        break;
      case 'error':
        showError(data.text);
        announce(outcomeSentence(data.text));
        break;
      case 'done':
        running = false;
        if (data.ended) explain(w.run, data.n);
        if (data.ended && !w.run.stepByStep && data.reached) {
          noteAtOnce(w, { ms: data.ms, reached: data.reached });
        }
        break;
      case 'pace':
        termsPerSecond = data.termsPerSecond;
        w.onPace?.();
        break;
      case 'failed':
        runFailed(w, texts.runFailed);
        break;
    }
  };
  return w;
}

// After a run at once: what was done instead of adding the terms.
function noteAtOnce(w, run) {
  const show = () => {
    if (w.run !== runShown) return; // a new run has begun
    paceNote.textContent = atOnceNote({ ...run, termsPerSecond, separator: w.run.separator });
    paceNote.hidden = false;
  };
  const runShown = w.run;
  if (termsPerSecond !== null) return show();
  w.onPace = show;
  w.postMessage({ kind: 'pace' });
}

// Below the form, after a run: what its numbers mean, and their picture. They
// take a while, so a worker of their own computes them; a new run and "Stop" end it.
const meaning = field('meaning');
let plotUrl = null;
let explainer = null;

function endExplaining() {
  explainer?.terminate();
  explainer = null;
}

// The picture's room: the section's width less its frame (the section is hidden
// until the picture comes; the choice of pace above it is as wide).
const pictureRoom = () => Math.floor(field('pace').getBoundingClientRect().width) - 2;

function explain(run, n) {
  endExplaining();
  const e = newWorker(() => failed());
  const failed = () => {
    if (e === explainer) showMeaning(texts.meaningFailed, null, '');
    endExplaining();
  };
  explainer = e;
  e.onmessage = ({ data }) => {
    if (e !== explainer) return;
    if (data.kind === 'meaning') showMeaning(data.text, data.svg, data.k, data.table);
    if (data.kind === 'failed') failed();
  };
  e.postMessage({ kind: 'meaning', ...run, n, width: pictureRoom() });
}

// Digit groups joined by no-break spaces, so that a number never breaks apart.
const unbroken = (text) => text.replace(/(\d) (?=\d{3}(?!\d))/g, '$1\u00a0');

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

function Button1Click() {
  // A click during a run starts no second run, as in the window.
  if (running) return;
  running = true;
  if (worker.loadFailed) {
    worker.terminate();
    worker = startWorker();
  }
  meaning.hidden = true;
  paceNote.hidden = true;
  announcement.textContent = '';
  endExplaining();
  worker.run = { a: Ea.value, separator: decimalSeparator(), stepByStep: stepByStepChosen() };
  worker.postMessage({ kind: 'run', ...worker.run });
}

function Button2Click() {
  // What the numbers mean is no longer wanted either.
  endExplaining();
  if (!running) return;
  // The run cannot be asked to stop from outside; its worker is ended instead.
  // The boxes keep the last report shown.
  worker.terminate();
  running = false;
  worker = startWorker();
  announce(outcomeSentence('Gestoppt'));
}

worker = startWorker();
Button1.addEventListener('click', Button1Click);
Button2.addEventListener('click', Button2Click);

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('service_worker.js').catch(() => {
    // Without it the page works as before, only not offline.
  });
}
