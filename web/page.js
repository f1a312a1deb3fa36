// The page's side of the form: "Rechne" starts a run in a Web Worker, the boxes
// show what it reports, "Stop" ends it. The numbers all come from the core.
import { decimalSeparator } from './decimal_separator.js';
import { showError, showMessage } from './dialogs.js';
import { AT_ONCE, atOnceNote, chosenPace, rememberPace } from './pace.js';

const field = (id) => document.getElementById(id);
const Ea = field('Ea');
const Button1 = field('Button1');
const Button2 = field('Button2');
const boxes = { Ea, En: field('En'), Es: field('Es'), Eungefaehr: field('Eungefaehr'), EZeit: field('EZeit') };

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

// A worker waits for each run; a stopped one is replaced at once, so that the
// next run starts as fast as the first.
let worker = null;
let running = false;

function startWorker() {
  const w = new Worker('run_worker.js');
  w.onmessage = ({ data }) => {
    if (w !== worker) return;  // from a worker already stopped
    switch (data.kind) {
      case 'boxes':
        for (const [name, value] of Object.entries(data.boxes)) {
          if (value !== null) boxes[name].value = value;
        }
        break;
      case 'message':
        showMessage(data.text);
        break;
      case 'error':
        showError(data.text);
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
// take a while, so a worker of their own computes them; a new run ends it.
const meaning = field('meaning');
let plotUrl = null;
let explainer = null;

function explain(run, n) {
  explainer?.terminate();
  explainer = new Worker('run_worker.js');
  explainer.onmessage = ({ data }) => {
    if (data.kind === 'meaning') showMeaning(data.text, data.svg);
  };
  explainer.postMessage({ kind: 'meaning', ...run, n });
}

function showMeaning(text, svg) {
  field('meaningText').textContent = text;
  if (plotUrl) URL.revokeObjectURL(plotUrl);
  plotUrl = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
  field('meaningPlot').src = plotUrl;
  meaning.hidden = false;
}

function Button1Click() {
  // A click during a run starts no second run, as in the window.
  if (running) return;
  running = true;
  meaning.hidden = true;
  paceNote.hidden = true;
  explainer?.terminate();
  explainer = null;
  worker.run = { a: Ea.value, separator: decimalSeparator(), stepByStep: stepByStepChosen() };
  worker.postMessage({ kind: 'run', ...worker.run });
}

function Button2Click() {
  if (!running) return;
  // The run cannot be asked to stop from outside; its worker is ended instead.
  // The boxes keep the last report shown.
  worker.terminate();
  running = false;
  worker = startWorker();
}

worker = startWorker();
Button1.addEventListener('click', Button1Click);
Button2.addEventListener('click', Button2Click);

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('service_worker.js').catch(() => {
    // Without it the page works as before, only not offline.
  });
}
