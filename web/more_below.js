// After a run, "Was die Zahlen bedeuten" may begin below the screen's foot, where
// nothing shows that it is there: a cue at the foot says so until its heading is
// whole on the screen (then the heading says it) or scrolled past.
const heading = document.getElementById('meaningTitle');
const cue = document.getElementById('moreBelow');

if ('IntersectionObserver' in window) {
  new IntersectionObserver(
    (entries) => {
      const entry = entries[entries.length - 1]; // the latest
      // Whole: nine tenths of it, as a heading aligned to the top may lie a
      // fraction of a pixel above it.
      cue.hidden = entry.intersectionRatio >= 0.9 || entry.boundingClientRect.bottom < 0;
    },
    { threshold: [0, 0.5, 0.9, 1] },
  ).observe(heading);
}
