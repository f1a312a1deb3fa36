// Digit groups without a browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { grouped, unbroken } from '../digit_groups.js';

const nb = '\u00a0';

test('a number\'s digits in groups of three, joined unbroken', () => {
  const cases = [
    ['7', '7'],
    ['999', '999'],
    ['1000', `1${nb}000`],
    ['40427833546', `40${nb}427${nb}833${nb}546`],
    ['18446744073709551615', `18${nb}446${nb}744${nb}073${nb}709${nb}551${nb}615`],
  ];
  for (const [digits, text] of cases) assert.equal(grouped(digits), text, digits);
});

test('the groups of a spaced text joined, its other spaces kept', () => {
  assert.equal(unbroken('bei n = 1 835 421 dorthin'), `bei n = 1${nb}835${nb}421 dorthin`);
  // A space before a number of three digits that follows a word or ends a group of four.
  assert.equal(unbroken('ab n = 12 und 345 Glieder'), 'ab n = 12 und 345 Glieder');
  assert.equal(unbroken('15.000000378267 1 000'), `15.000000378267 1${nb}000`);
});
