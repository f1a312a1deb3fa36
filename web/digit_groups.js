// Digit groups of three, joined by no-break spaces, so that a number never breaks
// across lines: the one place the page writes them.
const noBreak = '\u00a0';

// A number's digits grouped: "264290674461520" -> "264 290 674 461 520".
export const grouped = (digits) => digits.replace(/\B(?=(\d{3})+(?!\d))/g, noBreak);

// A text whose numbers the core has grouped with plain spaces ("bei n = 1 835 421"),
// each group then joined by a no-break space instead.
export const unbroken = (text) => text.replace(/(\d) (?=\d{3}(?!\d))/g, `$1${noBreak}`);
