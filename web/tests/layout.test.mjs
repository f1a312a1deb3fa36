// The page's layout on the screens of a school: tablets, notebooks and projectors
// with classic scroll bars (which take room from the page), and phones; in a real
// browser against the built page (REIHE_BROWSER, REIHE_SITE as in page.test.mjs).
import assert from 'node:assert/strict';
import { dirname, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { dialog, openPage, pressOk, startBrowser, typeA } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.REIHE_SITE ?? resolve(root, 'build-web/site');

let session;
before(async () => {
  session = await startBrowser(site, undefined, { scrollbars: 'classic' });
});
after(() => session?.close());

// A run at once to its box, which stays open.
async function runAtOnce(page, a) {
  await typeA(page, a);
  await page.click('#Button1');
  return dialog(page);
}

async function closeAndExplain(page) {
  await pressOk(page);
  await page.waitFor(() => !document.getElementById('meaning').hidden, { timeout: 60000 });
  await page.evaluate(() => document.getElementById('meaningPlot').decode().then(() => true));
}

// Two measures, put into the page once it is open (window.measure):
//   sideways()    where the page scrolls sideways (the document or a frame in
//                 it), its excess
//   rect(selector) an element's box, to a tenth of a pixel
function addMeasures() {
  const excess = (element) => element.scrollWidth - element.clientWidth;
  const tenth = (v) => Math.round(v * 10) / 10;
  window.measure = {
    sideways: () => {
      const frames = ['meaningTable', 'meaningFigure'].map((id) => excess(document.getElementById(id)));
      return { page: excess(document.documentElement), frames: Math.max(0, ...frames) };
    },
    rect: (selector) => {
      const r = document.querySelector(selector).getBoundingClientRect();
      return { left: tenth(r.left), top: tenth(r.top), right: tenth(r.right), bottom: tenth(r.bottom), height: tenth(r.height) };
    },
  };
}

async function openMeasured(options) {
  const page = await openPage(session, options);
  await page.evaluate(addMeasures);
  return page;
}

describe('the layout with classic scroll bars', () => {
  const screens = [
    [768, 1024], // an iPad upright
    [1024, 768], // an iPad across, a small notebook
    [1366, 768], // a notebook
    [1920, 1080], // a projector
  ];
  for (const [width, height] of screens) {
    test(`at ${width} × ${height}: no sideways scroll, the choice of pace in view, targets for touch`, async () => {
      const page = await openMeasured({ width, height, query: '?sofort' });
      const at = `${width} × ${height}`;
      // Before the run: the form, then the choice of pace, whole on the screen.
      const first = await page.evaluate(() => {
        const of = window.measure.rect;
        const radio = of('#pace input');
        const label = parseFloat(getComputedStyle(document.querySelector('#pace label')).fontSize);
        return { form: of('#TForm1'), pace: of('#pace'), radio: radio.height / label, innerHeight, clientWidth: document.documentElement.clientWidth };
      });
      assert.ok(first.form.right <= first.clientWidth, `${at}: the form's right edge at ${first.form.right}`);
      assert.ok(first.pace.bottom <= first.innerHeight, `${at}: the choice of pace ends at ${first.pace.bottom}`);
      // The radio buttons as large as their labels' text.
      assert.ok(first.radio >= 0.9 && first.radio <= 1.3, `${at}: a radio button ${first.radio} of its label's text`);

      assert.equal((await runAtOnce(page, '15')).text, 'Fertig');
      const targets = await page.evaluate(() => {
        const of = window.measure.rect;
        const ok = document.getElementById('messageOk');
        const text = document.createRange();
        text.selectNodeContents(ok);
        const words = text.getBoundingClientRect();
        const box = document.getElementById('messageBox');
        return {
          Button1: of('#Button1').height,
          Button2: of('#Button2').height,
          OK: of('#messageOk').height,
          boxes: ['Ea', 'Es', 'En', 'Eungefaehr', 'EZeit'].map((id) => of(`#${id}`).height),
          okRect: of('#messageOk'),
          words: { left: words.left, top: words.top, right: words.right, bottom: words.bottom },
          boxRect: of('#messageBox'),
          boxClipped: box.scrollHeight > box.clientHeight || box.scrollWidth > box.clientWidth,
          okFont: parseFloat(getComputedStyle(ok).fontSize),
          formFont: parseFloat(getComputedStyle(document.getElementById('TForm1')).fontSize),
        };
      });
      for (const name of ['Button1', 'Button2', 'OK']) {
        assert.ok(targets[name] >= 44, `${at}: ${name} ${targets[name]} px high`);
      }
      for (const h of targets.boxes) assert.ok(h >= 44, `${at}: a box ${h} px high`);
      // OK's text inside its button, the button inside the box, the box unclipped
      // and its text as large as the form's.
      const inside = (inner, outer) =>
        inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 && inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
      assert.ok(inside(targets.words, targets.okRect), `${at}: "OK" at ${JSON.stringify(targets.words)} in ${JSON.stringify(targets.okRect)}`);
      assert.ok(inside(targets.okRect, targets.boxRect), `${at}: the button outside its box`);
      assert.equal(targets.boxClipped, false, `${at}: the box cuts its content`);
      assert.ok(Math.abs(targets.okFont - targets.formFont) < 0.5, `${at}: OK's text ${targets.okFont} px, the form's ${targets.formFont}`);

      await closeAndExplain(page);
      const below = await page.evaluate(() => {
        const of = window.measure.rect;
        const cue = document.getElementById('moreBelow');
        return {
          scroll: window.measure.sideways(),
          scrollbar: innerWidth - document.documentElement.clientWidth,
          meaningTop: of('#meaning').top,
          innerHeight,
          cue: cue.hidden ? null : of('#moreBelow'),
          choices: of('#pace label:last-of-type'),
        };
      });
      // The page is now longer than the screen: its scroll bar takes room, and
      // nothing scrolls sideways, neither the page nor the picture nor the table.
      assert.ok(below.scrollbar > 0, `${at}: no classic scroll bar to test with`);
      assert.deepEqual(below.scroll, { page: 0, frames: 0 }, `${at}: scrolls sideways`);
      // Where what the numbers mean begins below the screen, a cue at its foot
      // says so, below the choice of pace.
      if (below.meaningTop > below.innerHeight) {
        assert.ok(below.cue, `${at}: no cue for what follows`);
        assert.ok(below.cue.bottom <= below.innerHeight && below.cue.top >= below.choices.bottom, `${at}: the cue at ${JSON.stringify(below.cue)}`);
        await page.evaluate(() => document.getElementById('meaningTitle').scrollIntoView());
        await page.waitFor(() => document.getElementById('moreBelow').hidden);
      }
      await page.close();
    });
  }
});

describe('the picture and its table on a phone', () => {
  test('at 360 px the picture is drawn for its width: the end, its label and the legend in view', async () => {
    const page = await openPage(session, { width: 360, height: 740, query: '?sofort' });
    for (const [a, end] of [
      ['15', 'finish-label'],
      ['40', 'stall-label'],
    ]) {
      await runAtOnce(page, a);
      await closeAndExplain(page);
      // The SVG laid out in the page at the width it is shown, to measure its text
      // in this engine's fonts.
      const shown = await page.evaluate(async (label) => {
        const plot = document.getElementById('meaningPlot');
        const frame = plot.getBoundingClientRect();
        const holder = document.createElement('div');
        holder.style.cssText = 'position: absolute; left: 0; top: 0; visibility: hidden';
        holder.innerHTML = (await (await fetch(plot.src)).text()).replace(/^<\?xml[^>]*>/, '');
        document.body.append(holder);
        const svg = holder.querySelector('svg');
        const drawn = svg.viewBox.baseVal;
        const boxOf = (selector) => {
          const b = svg.querySelector(selector).getBBox();
          return { left: b.x, top: b.y, right: b.x + b.width, bottom: b.y + b.height };
        };
        const parts = { label: boxOf(`#${label}`), legend: boxOf('#legend'), mark: boxOf(label === 'finish-label' ? '#finish' : '#stall') };
        const fonts = [...svg.querySelectorAll('text')].map((t) => parseFloat(getComputedStyle(t).fontSize));
        holder.remove();
        return {
          parts,
          drawn: { width: drawn.width, height: drawn.height },
          frame: { left: frame.left, right: frame.right, width: frame.width },
          clientWidth: document.documentElement.clientWidth,
          smallestFont: Math.min(...fonts),
        };
      }, end);
      const at = `a = ${a}`;
      assert.ok(shown.frame.left >= 0 && shown.frame.right <= shown.clientWidth, `${at}: the picture at ${JSON.stringify(shown.frame)}`);
      // Shown at the size it is drawn (its frame aside), or nearly: text of 12 px at least.
      const scale = (shown.frame.width - 2) / shown.drawn.width;
      assert.ok(scale >= 0.95 && scale <= 1.05, `${at}: drawn ${shown.drawn.width} wide, shown ${shown.frame.width}`);
      assert.ok(shown.smallestFont * scale >= 12, `${at}: text of ${shown.smallestFont * scale} px`);
      for (const [name, box] of Object.entries(shown.parts)) {
        assert.ok(
          box.left >= 0 && box.right <= shown.drawn.width && box.top >= 0 && box.bottom <= shown.drawn.height,
          `${at}: the ${name} at ${JSON.stringify(box)} in ${JSON.stringify(shown.drawn)}`,
        );
      }
    }
    await page.close();
  });

  test('at 320 px each row of the table is whole on the screen, nothing scrolls sideways', async () => {
    const page = await openMeasured({ width: 320, height: 640, query: '?sofort' });
    await runAtOnce(page, '40');
    await closeAndExplain(page);
    await page.evaluate(() => {
      document.getElementById('meaningTable').open = true;
    });
    const table = await page.evaluate(() => {
      const clientWidth = document.documentElement.clientWidth;
      const cells = [...document.querySelectorAll('#meaningRows th, #meaningRows td')];
      const cut = cells.filter((c) => c.scrollWidth > c.clientWidth + 0.5 || c.getBoundingClientRect().right > clientWidth);
      const caption = document.querySelector('#meaningTable caption').getBoundingClientRect();
      return {
        scroll: window.measure.sideways(),
        cells: cells.length,
        cut: cut.slice(0, 3).map((c) => c.textContent),
        caption: caption.right <= clientWidth,
        // Each value beside its column's name (Firefox gives the rule, the others
        // its value).
        named: [cells[1].dataset.label, getComputedStyle(cells[1], '::before').content],
      };
    });
    assert.deepEqual(table.scroll, { page: 0, frames: 0 });
    assert.ok(table.cells >= 100, `${table.cells} cells`);
    assert.deepEqual(table.cut, [], 'values cut off');
    assert.ok(table.caption, 'the caption runs off the screen');
    assert.equal(table.named[0], 's(n)');
    assert.match(table.named[1], /s\(n\)|attr\(data-label\)/);
    await page.close();
  });
});

describe('landmarks', () => {
  test('everything the page shows outside its boxes lies in a named landmark', async () => {
    const page = await openPage(session);
    const outside = await page.evaluate(() =>
      [...document.body.children]
        .filter((element) => !['SCRIPT', 'DIALOG'].includes(element.tagName) && element.getAttribute('role') !== 'status')
        .filter((element) => {
          const landmark = element.tagName === 'MAIN' || (element.tagName === 'SECTION' && element.hasAttribute('aria-labelledby'));
          const name = document.getElementById(element.getAttribute('aria-labelledby'))?.textContent ?? '';
          return !landmark || name.trim() === '';
        })
        .map((element) => element.id || element.tagName),
    );
    assert.deepEqual(outside, []);
    const pace = await page.evaluate(() => {
      const section = document.getElementById('pace').closest('section');
      return section && document.getElementById(section.getAttribute('aria-labelledby')).textContent;
    });
    assert.equal(pace, 'Rechenweise');
    await page.close();
  });
});
