// How the page runs: step by step, every term added one after another (as the
// window runs), or at once, the same numbers computed exactly ahead. The choice
// is remembered across visits; "?schrittweise" or "?sofort" chooses for one visit.
// After a run at once, a note says what was done instead of adding the terms.
import { grouped } from './digit_groups.js';

export const STEP_BY_STEP = 'schrittweise';
export const AT_ONCE = 'sofort';

const storageKey = 'gelvante-reihe.rechenweise';

export function chosenPace(search, storage) {
  const query = new URLSearchParams(search);
  if (query.has(AT_ONCE)) return AT_ONCE;
  if (query.has(STEP_BY_STEP)) return STEP_BY_STEP;
  try {
    return storage?.getItem(storageKey) === AT_ONCE ? AT_ONCE : STEP_BY_STEP;
  } catch {
    return STEP_BY_STEP; // storage refused (private mode): the default
  }
}

export function rememberPace(pace, storage) {
  try {
    storage?.setItem(storageKey, pace);
  } catch {
    // not remembered, still chosen for this visit
  }
}

// x > 0 to two significant digits, as a German reader writes it: "5,5", "10", "1 900".
function roughly(x, separator) {
  if (x < 9.95) {
    const tenths = Math.round(x * 10) / 10;
    return Number.isInteger(tenths) ? String(tenths) : tenths.toFixed(1).replace('.', separator);
  }
  const step = 10 ** Math.max(0, Math.floor(Math.log10(x)) - 1);
  return grouped(String(Math.round(x / step) * step));
}

const units = [
  ['Jahr', 'Jahre', 365.25 * 86400],
  ['Tag', 'Tage', 86400],
  ['Stunde', 'Stunden', 3600],
  ['Minute', 'Minuten', 60],
  ['Sekunde', 'Sekunden', 1],
];

// A duration in German words: "etwa 2,3 Minuten", "etwa 10 Tage", "etwa 1 Jahr".
export function germanDuration(seconds, separator = ',') {
  if (!(seconds >= 0.95)) return 'weniger als eine Sekunde';
  const [one, many, size] = units.find(([, , s]) => seconds >= 0.95 * s);
  const amount = roughly(seconds / size, separator);
  return `etwa ${amount} ${amount === '1' ? one : many}`;
}

// What a run at once did: its time, and what adding the `reached` terms (a
// decimal text) one by one would take at this device's measured pace; for a run
// that is `frozen` (s stops growing below a), that step by step it never ends.
export function atOnceNote({ ms, reached, frozen = false, termsPerSecond, separator }) {
  const time = ms < 1 ? 'weniger als 1 ms' : `${grouped(String(Math.round(ms)))} ms`;
  const done = `Sofort berechnet in ${time}, ohne die Glieder einzeln zu addieren. `;
  if (frozen) {
    return `${done}Schritt für Schritt würde diese Rechnung nie fertig: s wächst ab einem n nicht mehr und überschreitet a nie.`;
  }
  const seconds = Number(BigInt(reached)) / termsPerSecond;
  const pace = roughly(termsPerSecond / 1e6, separator);
  return (
    `${done}Schritt für Schritt bräuchte dieses Gerät für diese ${grouped(reached)} Glieder ` +
    `${germanDuration(seconds, separator)} (gemessen: ${pace} Millionen Glieder je Sekunde).`
  );
}
