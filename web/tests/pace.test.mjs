// The pace's words without a browser: the durations, the note, the choice.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { atOnceNote, chosenPace, germanDuration, rememberPace } from '../pace.js';

test('durations in German units, two significant digits', () => {
  const cases = [
    [0.2, 'weniger als eine Sekunde'],
    [1, 'etwa 1 Sekunde'],
    [42, 'etwa 42 Sekunden'],
    [135, 'etwa 2,3 Minuten'],
    [3600, 'etwa 1 Stunde'],
    [19800, 'etwa 5,5 Stunden'],
    [86400 * 10.2, 'etwa 10 Tage'],
    [365.25 * 86400, 'etwa 1 Jahr'],
    [1950 * 365.25 * 86400, 'etwa 2\u00a0000 Jahre'],
  ];
  for (const [seconds, text] of cases) assert.equal(germanDuration(seconds), text, `${seconds} s`);
  assert.equal(germanDuration(135, '.'), 'etwa 2.3 Minuten');
});

test('the note after a run at once', () => {
  assert.equal(
    atOnceNote({ ms: 31.4, reached: '264290674461520', termsPerSecond: 3e8, separator: ',' }),
    'Sofort berechnet in 31 ms, ohne die Glieder einzeln zu addieren. Schritt für Schritt ' +
      'bräuchte dieses Gerät für diese 264\u00a0290\u00a0674\u00a0461\u00a0520 Glieder etwa 10 Tage ' +
      '(gemessen: 300 Millionen Glieder je Sekunde).',
  );
  // 2^64 - 1 terms, beyond a double's whole numbers, at 1.5 * 10^8 a second.
  assert.match(
    atOnceNote({ ms: 0.4, reached: '18446744073709551615', termsPerSecond: 1.5e8, separator: '.' }),
    /^Sofort berechnet in weniger als 1 ms, .* etwa 3\u00a0900 Jahre \(gemessen: 150 Millionen/,
  );
  // A run whose s stops growing below a never ends step by step: no number of years.
  const never = atOnceNote({ ms: 12.2, reached: '18446744073709551615', frozen: true, termsPerSecond: null, separator: ',' });
  assert.equal(
    never,
    'Sofort berechnet in 12 ms, ohne die Glieder einzeln zu addieren. Schritt für Schritt würde diese ' +
      'Rechnung nie fertig: s wächst ab einem n nicht mehr und überschreitet a nie.',
  );
});

test('the choice: remembered, and a query for one visit', () => {
  const stored = new Map();
  const storage = { getItem: (k) => stored.get(k) ?? null, setItem: (k, v) => stored.set(k, v) };
  assert.equal(chosenPace('', storage), 'schrittweise');
  rememberPace('sofort', storage);
  assert.equal(chosenPace('', storage), 'sofort');
  assert.equal(chosenPace('?schrittweise', storage), 'schrittweise');
  assert.equal(chosenPace('?sofort', null), 'sofort');
  const refusing = { getItem: () => { throw new Error('denied'); }, setItem: () => { throw new Error('denied'); } };
  assert.equal(chosenPace('', refusing), 'schrittweise');
  rememberPace('sofort', refusing);
});
