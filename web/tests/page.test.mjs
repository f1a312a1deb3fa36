// The page as a user meets it, in a real browser against the built page.
//   REIHE_BROWSER  chromium (default), firefox or webkit (browser.mjs)
//   REIHE_SITE     the built page (default: build-web/site)
//   REIHE_CLI      the native reihe-cli the texts are compared with (default: build/cli/reihe-cli)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { dirname, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { boxes, dialog, openPage, pressOk, startBrowser, typeA } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.REIHE_SITE ?? resolve(root, 'build-web/site');
const cli = process.env.REIHE_CLI ?? resolve(root, 'build/cli/reihe-cli');

let session;
before(async () => {
  session = await startBrowser(site);
  console.log(`${session.engine}: ${session.version}`);
});
after(() => session?.close());

// One run as a user does it: a typed, "Rechne" pressed, the box that ends it read.
async function run(page, a) {
  await typeA(page, a);
  await page.click('#Button1');
  return dialog(page);
}

// What reihe-cli shows for a: the last report's boxes, the final Eungefaehr and
// the message or error text (elapsed time aside).
function native(a) {
  let stdout;
  let stderr = '';
  try {
    stdout = execFileSync(cli, ['--quiet', '--', a], { encoding: 'utf8', stdio: 'pipe' });
  } catch (failed) {
    ({ stdout, stderr } = failed);
  }
  const lines = stdout.split('\n').filter((line) => line !== '');
  const report = lines.find((line) => line.includes('\t'))?.split('\t') ?? [];
  const prefix = 'reihe-cli: ';
  const failure = stderr.startsWith(prefix) ? stderr.slice(prefix.length).trimEnd() : null;
  return {
    En: report[0] ?? '',
    Es: report[1] ?? '',
    // After "Fertig" Eungefaehr holds the finishing n, the line after the report.
    Eungefaehr: failure === null && lines.length >= 3 ? lines[lines.length - 2] : (report[2] ?? ''),
    text: failure ?? lines[lines.length - 1],
  };
}

// a = 15 as the page must show it: the first report, then the finish's texts.
async function expectFifteen(page) {
  const first = (await page.posts()).find((post) => post.kind === 'boxes');
  assert.deepEqual(
    { En: first.boxes.En, Es: first.boxes.Es, Eungefaehr: first.boxes.Eungefaehr },
    { En: ' 1 000 000', Es: '14.3927267228648', Eungefaehr: '   1 835 420' },
  );
  const shown = await boxes(page);
  assert.deepEqual(
    { En: shown.En, Es: shown.Es, Eungefaehr: shown.Eungefaehr },
    { En: ' 1 835 421', Es: '15.000000378267', Eungefaehr: ' 1 835 421' },
  );
}

describe('a run', () => {
  test('a = 15 shows the first report, then the final texts and "Fertig"', async () => {
    const page = await openPage(session);
    const box = await run(page, '15');
    assert.deepEqual(box, { title: 'Reihe', text: 'Fertig', error: false, buttons: ['OK'] });
    await expectFifteen(page);
    // While the box is open the form takes no input: no run, nothing but the
    // explanation of this one (its own worker's, whenever it comes, once started).
    const explainers = ['alive', 'ready', 'meaning'];
    const runPosts = async () => (await page.posts()).filter((post) => !explainers.includes(post.kind)).length;
    const posts = await runPosts();
    await page.click('#Button1').catch(() => {});
    await page.type('7');
    assert.equal(await page.value('#Ea'), '15');
    await pressOk(page);
    assert.equal(await runPosts(), posts);
    // The picture of the page in the README (docs/page-a15.png): Chromium's.
    const picture = session.engine === 'chromium' ? 'page-a15.png' : `page-a15-${session.engine}.png`;
    await page.screenshot('#TForm1', resolve(site, '..', picture));
    assert.deepEqual(await page.errors(), []);
    await page.close();
  });

  test('a = 1 ends at n = 2', async () => {
    const page = await openPage(session);
    assert.equal((await run(page, '1')).text, 'Fertig');
    const shown = await boxes(page);
    assert.deepEqual([shown.En, shown.Es, shown.Eungefaehr], ['   2', '1.5', '   2']);
    await page.close();
  });

  test('a text that is no whole number is rejected, the boxes kept', async () => {
    const page = await openPage(session);
    assert.deepEqual(await run(page, 'zwölf'), {
      title: 'Reihe',
      text: 'Gib eine Zahl a > 0 ein!',
      error: false,
      buttons: ['OK'],
    });
    assert.deepEqual(await boxes(page), { En: '', Es: '', Eungefaehr: '', EZeit: '' });
    await page.close();
  });

  test('an overflow shows the error box, and the next run works', async () => {
    const page = await openPage(session);
    assert.deepEqual(await run(page, '11358'), {
      title: 'Reihe',
      text: 'Gleitkommaüberlauf.',
      error: true,
      buttons: ['OK'],
    });
    const shown = await boxes(page);
    assert.deepEqual([shown.En, shown.Es, shown.Eungefaehr], [' 1 000 000', '14.3927267228648', '']);
    await pressOk(page);
    assert.equal((await run(page, '1')).text, 'Fertig');
    assert.equal((await boxes(page)).Eungefaehr, '   2');
    await page.close();
  });

  test('a = 40 step by step, as the page starts, reports until "Stop", which ends it at once', async () => {
    const page = await openPage(session);
    assert.equal(await page.value('input[name="pace"]:checked'), 'schrittweise');
    await typeA(page, '40');
    await page.click('#Button1');
    // However fast the device, the reports keep coming: more between two looks.
    const reports = async () => (await page.posts()).filter((p) => p.kind === 'boxes').length;
    await page.waitFor(() => /^ [3-9] 000 000$| \d\d 000 000$/.test(document.getElementById('En').value));
    const firstLook = await reports();
    await new Promise((resolveLater) => setTimeout(resolveLater, 500));
    assert.ok((await reports()) > firstLook, 'no report after the first look');
    assert.equal(await page.exists('dialog[open]'), false);
    await page.click('#Button2');
    const stopped = await boxes(page);
    await new Promise((resolveLater) => setTimeout(resolveLater, 300));
    assert.deepEqual(await boxes(page), stopped);
    assert.equal(await page.exists('dialog[open]'), false);
    // "Rechne" during a run starts no second one: a = 1 would end at once.
    assert.equal((await run(page, '15')).text, 'Fertig');
    assert.equal((await boxes(page)).En, ' 1 835 421');
    await page.close();
  });

  test('the decimal separator follows the browser language', async () => {
    const page = await openPage(session, { locale: 'de-DE' });
    assert.equal((await run(page, '15')).text, 'Fertig');
    assert.equal((await boxes(page)).Es, '15,000000378267');
    await page.close();
  });

  test('the texts are those of reihe-cli, at once and step by step', async () => {
    const atOnce = ['-3', '0', '2', '7', '12', '20', '23', '30', '34', '40', '11347', '2147483647', '2147483648', ' 5'];
    // Step by step only the bounds it reaches in well under a second.
    const stepByStep = ['-3', '2', '12', '17', '11358'];
    for (const [query, bounds] of [['?sofort', atOnce], ['?schrittweise', stepByStep]]) {
      const page = await openPage(session, { query });
      await checkTexts(page, bounds);
      await page.close();
    }
  });

  test('the core without 128-bit vectors (?ohne-simd) shows the same texts', async () => {
    // Which module the page took and which it fetched: only reihe-nosimd.wasm.
    const used = (page) =>
      page.evaluate(() => [
        document.documentElement.dataset.core,
        performance
          .getEntriesByType('resource')
          .map((entry) => new URL(entry.name).pathname.split('/').pop())
          .filter((name) => name.endsWith('.wasm')),
      ]);
    const page = await openPage(session, { query: '?ohne-simd' });
    assert.equal((await run(page, '15')).text, 'Fertig');
    await expectFifteen(page);
    assert.deepEqual(await used(page), ['reihe-nosimd.wasm', ['reihe-nosimd.wasm']]);
    await pressOk(page);
    await page.goto('?sofort&ohne-simd');
    await checkTexts(page, ['34']);
    assert.deepEqual(await used(page), ['reihe-nosimd.wasm', ['reihe-nosimd.wasm']]);
    assert.deepEqual(await page.errors(), []);
    await page.close();
  });
});

// Each bound run in turn, its boxes and its message as reihe-cli shows them.
async function checkTexts(page, bounds) {
  for (const a of bounds) {
    const want = native(a);
    const box = await run(page, a);
    const shown = await boxes(page);
    assert.deepEqual(
      { En: shown.En, Es: shown.Es, Eungefaehr: shown.Eungefaehr, text: box.text },
      want,
      `a = "${a}"`,
    );
    await pressOk(page);
    // The next run starts from boxes of its own.
    await page.evaluate(() => {
      for (const id of ['En', 'Es', 'Eungefaehr', 'EZeit']) document.getElementById(id).value = '';
    });
  }
}

// Run in the page: each helper of the run step by step handed its port through a
// relay from now on, which counts the run's requests (window.helperRequests); with
// `breakOne`, the first helper is handed a request it cannot read instead.
function relayHelpers(breakOne) {
  window.helperRequests = 0;
  let toBreak = breakOne;
  const send = window.Worker.prototype.postMessage;
  window.Worker.prototype.postMessage = function (message, transfer) {
    if (message?.kind !== 'help') return send.call(this, message, transfer);
    const broken = toBreak;
    toBreak = false;
    const { port1, port2 } = new MessageChannel();
    const run = message.port;
    run.onmessage = ({ data }) => {
      ++window.helperRequests;
      port1.postMessage(broken ? null : data);
    };
    port1.onmessage = ({ data }) => run.postMessage(data);
    return send.call(this, { kind: 'help', port: port2 }, [port2]);
  };
}

const runFailed = 'Die Rechnung ist mit einem Fehler abgebrochen. Bitte noch einmal „Rechne“ drücken.';
const helperRequests = (page) => page.evaluate(() => window.helperRequests);

describe('step by step on several workers', () => {
  // What the boxes and the box that ends a run show (the time aside).
  async function outcome(page, a) {
    const { text } = await run(page, a);
    const { En, Es, Eungefaehr } = await boxes(page);
    await pressOk(page);
    return { En, Es, Eungefaehr, text };
  }

  test('the boxes and the box that ends the run are those of one worker, and no memory is shared', async () => {
    const bounds = ['15', '18', 'zwölf'];
    // One page at a time (WebKit's driver keeps one window).
    const alone = await openPage(session, { query: '?schrittweise&helfer=0' });
    const one = [];
    for (const a of bounds) one.push(await outcome(alone, a));
    await alone.close();
    const shared = await openPage(session, { query: '?schrittweise&helfer=3' });
    await shared.evaluate(relayHelpers, false);
    // Nothing that needs cross-origin isolation: a plain server will do.
    assert.equal(await shared.evaluate(() => globalThis.crossOriginIsolated), false);
    for (const [i, a] of bounds.entries()) {
      const before = await helperRequests(shared);
      const several = await outcome(shared, a);
      assert.deepEqual(several, one[i], `a = ${a}`);
      const asked = (await helperRequests(shared)) - before;
      if (a === 'zwölf') {
        // Its message, the boxes kept from the run before.
        assert.equal(several.text, native(a).text);
        assert.equal(asked, 0, 'a rejected bound asks for nothing');
      } else {
        assert.deepEqual(several, native(a), `a = ${a}`);
        assert.ok(asked > 0, `a = ${a}: no stretch summed by a helper`);
      }
    }
    assert.deepEqual(await shared.errors(), []);
    await shared.close();
  });

  test('"Stop" ends the run and its helpers at once, on a report of the run; the next run works', async () => {
    const page = await openPage(session, { query: '?schrittweise&helfer=3' });
    await page.evaluate(relayHelpers, false);
    await typeA(page, '40');
    await page.click('#Button1');
    // A report from 10^7 on: a fast engine is past 10^8 before the page shows its second.
    await page.waitFor(() => Number(document.getElementById('En').value.replace(/\D/g, '')) >= 10_000_000);
    await page.click('#Button2');
    const stopped = await boxes(page);
    // (A request on its way when the run ended may still come through.)
    await new Promise((resolveLater) => setTimeout(resolveLater, 100));
    const asked = await helperRequests(page);
    await new Promise((resolveLater) => setTimeout(resolveLater, 300));
    assert.deepEqual(await boxes(page), stopped);
    assert.equal(await helperRequests(page), asked, 'a helper asked after the stop');
    assert.equal(await page.exists('dialog[open]'), false);
    // The report in the boxes is the one the plain run shows at that n.
    const n = stopped.En.replace(/\D/g, '');
    const line = execFileSync(cli, ['--quiet', '--stop-at', n, '--', '40'], { encoding: 'utf8' }).split('\n')[0];
    assert.deepEqual([stopped.En, stopped.Es, stopped.Eungefaehr], line.split('\t').slice(0, 3));
    assert.deepEqual(await outcome(page, '18'), native('18'));
    assert.ok((await helperRequests(page)) > asked, 'the next run had no helpers');
    await page.close();
  });

  test('a helper that fails ends the run in the one box of a failed run; the next run works', async () => {
    const page = await openPage(session, { query: '?schrittweise&helfer=3' });
    await page.evaluate(relayHelpers, true);
    assert.deepEqual(await run(page, '18'), { title: 'Reihe', text: runFailed, error: true, buttons: ['OK'] });
    await pressOk(page);
    await new Promise((resolveLater) => setTimeout(resolveLater, 300));
    assert.equal(await page.exists('dialog[open]'), false, 'a second box');
    assert.deepEqual(await outcome(page, '18'), native('18'));
    await page.close();
  });
});

describe('the pace', () => {
  test('step by step unless chosen; the choice remembered; ?sofort and ?schrittweise for one visit', async () => {
    const checked = (page) => page.value('input[name="pace"]:checked');
    const page = await openPage(session);
    assert.equal(await checked(page), 'schrittweise');
    await page.click('input[value="sofort"]');
    await page.reload();
    assert.equal(await checked(page), 'sofort');
    await page.goto('?schrittweise');
    assert.equal(await checked(page), 'schrittweise');
    await page.goto();
    assert.equal(await checked(page), 'sofort');
    await page.close();
    const other = await openPage(session, { query: '?sofort' });
    assert.equal(await checked(other), 'sofort');
    await other.close();
  });

  test('a run at once says how long it took and what adding the terms would take here', async () => {
    const page = await openPage(session, { query: '?sofort' });
    assert.equal((await run(page, '25')).text, 'Fertig');
    assert.equal((await boxes(page)).En, '40 427 833 546');
    await page.waitFor(() => !document.getElementById('paceNote').hidden);
    const note = await page.evaluate(() => document.getElementById('paceNote').textContent);
    assert.match(
      note,
      /^Sofort berechnet in ([\d\u00a0]+|weniger als 1) ms, ohne die Glieder einzeln zu addieren\. Schritt für Schritt bräuchte dieses Gerät für diese 40\u00a0427\u00a0833\u00a0546 Glieder etwa [\d.]+ (Sekunden?|Minuten?|Stunden?) \(gemessen: [\d.\u00a0]+ Millionen Glieder je Sekunde\)\.$/,
    );
    await pressOk(page);
    // Step by step there is nothing to explain: the time shown is the summation's.
    await page.click('input[value="schrittweise"]');
    assert.equal((await run(page, '15')).text, 'Fertig');
    assert.equal(await page.evaluate(() => document.getElementById('paceNote').hidden), true);
    await page.close();
  });
});

describe('what the numbers mean', () => {
  test('below the form after a run: the true n, this arithmetic\'s, and the picture', async () => {
    const page = await openPage(session, { query: '?sofort' });
    const cases = [
      // Digit groups joined by no-break spaces: a number never breaks across lines.
      ['23', ['bei k = 5\u00a0471\u00a0312\u00a0310.', 'bei n = 5\u00a0471\u00a0312\u00a0308 dorthin: 2 Glieder früher.']],
      ['15', ['bei k = 1\u00a0835\u00a0421.', 'bei n = 1\u00a0835\u00a0421 dorthin, genau dort.']],
      ['40', ['nie dorthin: s wächst ab n = 281\u00a0337\u00a0604\u00a0833\u00a0295 nicht mehr über 34.1211257254267 hinaus.']],
      // A k of 4 933 digits, given by its ends and its length (the whole on request).
      ['11358', ['bei k = ', ' (4\u00a0933 Ziffern). ']],
    ];
    for (const [a, phrases] of cases) {
      await run(page, a);
      await pressOk(page);
      await page.waitFor(() => !document.getElementById('meaning').hidden, { timeout: 60000 });
      const shown = await page.evaluate(async () => {
        const plot = document.getElementById('meaningPlot');
        await plot.decode();
        const svg = await (await fetch(plot.src)).text();
        const rows = [...document.querySelectorAll('#meaningRows tr')];
        return {
          text: document.getElementById('meaningText').textContent,
          room: plot.getBoundingClientRect().width - 2,
          width: plot.naturalWidth,
          drawn: Number(/<svg [^>]*\bwidth="(\d+)"/.exec(svg)?.[1]),
          rows: rows.length,
          first: [...rows[0].cells].map((c) => c.textContent),
          lastN: rows.at(-1).cells[0].textContent,
        };
      });
      for (const phrase of phrases) assert.ok(shown.text.includes(phrase), `a = ${a}: ${shown.text}`);
      // The picture's values as a table: from n = 1, where s = H = 1, to the run's end.
      assert.ok(shown.rows >= 20, `a = ${a}: ${shown.rows} rows`);
      assert.deepEqual(shown.first, ['1', '1', '1', '1', '0'], `a = ${a}: the first row`);
      if (a === '15') assert.equal(shown.lastN, '1\u00a0835\u00a0421');
      // Drawn for its room where that is narrower than its own 960 px (the room as
      // it was before the section came, and with it maybe a scroll bar).
      const wanted = Math.min(960, shown.room);
      assert.ok(shown.drawn >= wanted - 1 && shown.drawn <= Math.min(960, wanted + 25), `a = ${a}: drawn ${shown.drawn} wide in ${shown.room}`);
      // WebKit gives an SVG picture's natural width as the width it is laid out at.
      if (session.engine !== 'webkit') assert.equal(shown.width, shown.drawn, `a = ${a}: the picture`);
    }
    // A rejected bound means nothing: the section goes.
    await run(page, 'x');
    assert.equal(await page.evaluate(() => document.getElementById('meaning').hidden), true);
    await page.close();
  });
});

describe('the form', () => {
  test('keeps the window\'s tab order and names every box by its label', async () => {
    const page = await openPage(session);
    await page.focus('#Ea');
    const order = ['Ea'];
    for (let i = 0; i < 6; ++i) {
      await page.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(order, ['Ea', 'Button1', 'Es', 'En', 'Button2', 'Eungefaehr', 'EZeit']);
    const labels = await page.evaluate(() =>
      [...document.querySelectorAll('#TForm1 input')].map((input) => [input.id, input.labels[0]?.textContent]),
    );
    assert.deepEqual(labels, [
      ['Ea', 'a= '],
      ['Es', 's = '],
      ['En', 'n ='],
      ['Eungefaehr', 'für ungefähr n='],
      ['EZeit', 'Zeit'],
    ]);
    // The keyboard alone runs it: Space on "Rechne", Enter on "OK".
    await typeA(page, '1');
    await page.focus('#Button1');
    await page.press('Space');
    assert.equal((await dialog(page)).text, 'Fertig');
    await page.press('Enter');
    await page.waitFor(() => document.querySelector('dialog[open]') === null);
    await page.close();
  });

  test('has the window\'s geometry from the designed width up, grown whole to fill the screen', async () => {
    // The viewport is about 600 high: the form grows with the width until it and
    // the choice of pace below it fill its height.
    for (const width of [800, 1920]) {
      const page = await openPage(session, { width });
      const geometry = await page.evaluate(() => {
        const form = document.getElementById('TForm1').getBoundingClientRect();
        const place = (id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return [r.left - form.left, r.top - form.top, r.width, r.height];
        };
        return {
          form: [form.width, form.height],
          Ea: place('Ea'),
          Button1: place('Button1'),
          Eungefaehr: place('Eungefaehr'),
          scrolls: document.documentElement.scrollWidth > document.documentElement.clientWidth,
          title: getComputedStyle(document.getElementById('Label5')).backgroundColor,
          edge: getComputedStyle(document.getElementById('Ea')).borderTopColor,
          viewport: [document.documentElement.clientWidth, window.innerHeight, window.innerWidth],
        };
      });
      // As the page's CSS has it, from the page's width and the viewport's height,
      // less the choice of pace and the cue below the form (504 design pixels in
      // all, and 32 px); every control then in its place at the scale the form has,
      // where touch is likely (up to 1366 px) boxes and buttons at least 44 px high
      // about their designed middle.
      const [cw, vh, vw] = geometry.viewport;
      const wanted = Math.min((cw - 16) / 684, Math.max(1, (vh - 32) / 504));
      const scale = geometry.form[0] / 684;
      assert.ok(Math.abs(scale / wanted - 1) < 0.02, `the form at ${scale} of its size, not ${wanted}`);
      assert.ok(Math.abs(geometry.form[1] - 375 * scale) < 1.5, `the form ${geometry.form} at ${scale}`);
      const near = (got, [x, y, w, h]) => {
        const tall = vw <= 1366 ? Math.max(44, h * scale) : h * scale;
        const want = [x * scale, (y + h / 2) * scale - tall / 2, w * scale, tall];
        got.forEach((v, i) => assert.ok(Math.abs(v - want[i]) < 1.5, `${got} against ${want} (× ${scale})`));
      };
      near(geometry.Ea, [240, 128, 121, 32]);
      near(geometry.Button1, [216, 176, 75, 25]);
      near(geometry.Eungefaehr, [144, 280, 329, 32]);
      assert.equal(geometry.scrolls, false);
      assert.equal(geometry.title, 'rgb(0, 255, 255)');
      // Borders of at least 3:1 against white and the form's grey.
      assert.equal(geometry.edge, 'rgb(118, 118, 118)');
      await page.close();
    }
  });

  test('stands in one column below it, in the same order, for touch', async () => {
    for (const width of [360, 320]) {
      const page = await openPage(session, { width });
      const layout = await page.evaluate(() => {
        const form = document.getElementById('TForm1').getBoundingClientRect();
        const of = (id) => document.getElementById(id).getBoundingClientRect();
        const ids = ['Label2', 'Ea', 'Button1', 'Label3', 'Es', 'Label4', 'En', 'Button2', 'Label6', 'Eungefaehr', 'Label8', 'EZeit'];
        return {
          tops: ids.map((id) => of(id).top),
          boxes: ['Ea', 'Es', 'En', 'Eungefaehr', 'EZeit', 'Button1', 'Button2'].map((id) => [
            of(id).width / (form.width - 24),
            of(id).height,
            parseFloat(getComputedStyle(document.getElementById(id)).fontSize),
          ]),
          scrolls: document.documentElement.scrollWidth > window.innerWidth,
          title: getComputedStyle(document.getElementById('Label5')).backgroundColor,
        };
      });
      // Each label above its box, every control on a line of its own, in tab order.
      for (let i = 1; i < layout.tops.length; ++i) assert.ok(layout.tops[i] > layout.tops[i - 1], `${width}: ${layout.tops}`);
      for (const [share, height, font] of layout.boxes) {
        assert.ok(share > 0.99, `${width}: a box ${share} of the width`);
        assert.ok(height >= 44, `${width}: a target ${height} px high`);
        assert.ok(font >= 16, `${width}: text of ${font} px`);
      }
      assert.equal(layout.scrolls, false);
      assert.equal(layout.title, 'rgb(0, 255, 255)');
      await page.close();
    }
  });

  test('comes from its cache at once where the server hangs or fails', async () => {
    for (const trouble of ['hang', 503, 404]) {
      const page = await openPage(session);
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      session.setNetworkTrouble(trouble);
      try {
        const started = Date.now();
        await page.reload();
        assert.equal((await run(page, '1')).text, 'Fertig', `server: ${trouble}`);
        assert.equal((await boxes(page)).Eungefaehr, '   2');
        assert.ok(Date.now() - started < 15000, `server: ${trouble}: ${Date.now() - started} ms`);
      } finally {
        session.setNetworkTrouble(null);
      }
      await page.close();
    }
  });

  test('a core that cannot be loaded shows the error box, and the next "Rechne" tries again', async () => {
    session.setNetworkTrouble(404, 'reihe.wasm');
    let page;
    try {
      // The box comes as the page starts, before any click.
      page = await openPage(session);
      assert.deepEqual(await dialog(page), {
        title: 'Reihe',
        text: 'Das Rechenwerk der Seite konnte nicht geladen werden. Bitte die Seite neu laden.',
        error: true,
        buttons: ['OK'],
      });
      await pressOk(page);
    } finally {
      session.setNetworkTrouble(null);
    }
    assert.equal((await run(page, '1')).text, 'Fertig');
    await pressOk(page);
    // A pasted text of any length reaches the parse whole (WebKit's box keeps only
    // its first 524 288 characters: spaces, which the parse rejects).
    await page.evaluate(() => {
      document.getElementById('Ea').value = `${' '.repeat(1_300_000)}5`;
    });
    await page.click('#Button1');
    const said = (await page.dialog()).text;
    const kept = await page.evaluate(() => document.getElementById('Ea').value.length);
    if (kept === 1_300_001) {
      assert.equal(said, 'Fertig');
      assert.equal((await boxes(page)).En, '   83');
    } else {
      assert.equal(said, 'Gib eine Zahl a > 0 ein!', `${kept} characters kept`);
    }
    await page.close();
  });

  test('works offline once loaded', async () => {
    const page = await openPage(session);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await page.setOffline(true);
    await page.reload();
    assert.equal((await run(page, '1')).text, 'Fertig');
    assert.equal((await boxes(page)).Eungefaehr, '   2');
    await page.close();
  });
});
