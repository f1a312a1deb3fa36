// After a run, "Was die Zahlen bedeuten" may begin below the screen's foot, where
// nothing shows that it is there: a cue at the foot says so until the section is
// scrolled up into view (its top above the lowest sixth of the screen).
const meaning = document.getElementById('meaning');
const cue = document.getElementById('moreBelow');

if ('IntersectionObserver' in window) {
  new IntersectionObserver(
    ([entry]) => {
      cue.hidden = entry.isIntersecting || entry.boundingClientRect.top < 0;
    },
    { rootMargin: '0px 0px -16% 0px' },
  ).observe(meaning);
}
