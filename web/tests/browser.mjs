// The page in a real browser, driven as a user drives it: typing into Ea,
// pressing the buttons, reading the boxes and the dialogs. One small API over
// three engines, chosen by REIHE_BROWSER:
//   chromium  Debian's Chromium, headless, through puppeteer-core (CDP; the default)
//   firefox   Debian's Firefox ESR, headless, through puppeteer-core (WebDriver BiDi)
//   webkit    Debian's WebKitGTK: WebKitWebDriver and MiniBrowser under Xvfb (webdriver.mjs)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { serve } from '../serve.mjs';
import { startWebKitDriver } from './webdriver.mjs';

export const boxNames = ['En', 'Es', 'Eungefaehr', 'EZeit'];
export const engines = ['chromium', 'firefox', 'webkit'];
export const chosenEngine = () => process.env.REIHE_BROWSER || 'chromium';
const asRoot = process.getuid?.() === 0;

// Every message of the page's workers, recorded in window.workerPosts, and the
// workers started, counted in window.workersStarted. Where the engine can run a
// script before the page's own, each Worker records from its start; elsewhere
// (webkit) each worker records from the first message the page sends it, the
// compiled core (in the task that starts the worker, once the core has been
// compiled before), and only the workers started after the page has loaded are
// counted (null before the first).
function recordWorkerPosts() {
  window.workerPosts = [];
  window.workersStarted = 0;
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(...args) {
      super(...args);
      ++window.workersStarted;
      this.addEventListener('message', ({ data }) => window.workerPosts.push(data));
    }
  };
}

function recordAfterLoad() {
  if (window.workerPosts) return;
  window.workerPosts = [];
  // Those started from now on (the page's first is not counted).
  window.workersStarted = null;
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(...args) {
      super(...args);
      window.workersStarted = (window.workersStarted ?? 0) + 1;
    }
  };
  window.pageErrors = [];
  window.addEventListener('error', (event) => window.pageErrors.push(String(event.message)));
  window.addEventListener('unhandledrejection', (event) => window.pageErrors.push(String(event.reason)));
  // The page's own Worker's method, so that a worker started before this script
  // (an instance of that class, not of the counting one above) records too.
  const recorded = new WeakSet();
  const send = PageWorker.prototype.postMessage;
  PageWorker.prototype.postMessage = function (...args) {
    if (!recorded.has(this)) {
      recorded.add(this);
      this.addEventListener('message', ({ data }) => window.workerPosts.push(data));
    }
    return send.apply(this, args);
  };
}

const pause = (ms) => new Promise((later) => setTimeout(later, ms));

// What a test does with a page, the same in every engine. The engines supply
// evaluate, click, type (into the focused element), press (keys, by name),
// goto, reload, setOffline, screenshot, errors and close.
class Page {
  constructor(session) {
    this.session = session;
  }

  // Resolves once fn(...args), run in the page, is true (its value).
  async waitFor(fn, { timeout = 30000 } = {}, ...args) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) return value;
      if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${fn}`);
      await pause(20);
    }
  }

  // Once the page's script has run (it chooses the pace first thing): a click
  // before that would find no handler.
  started() {
    return this.waitFor(() => document.querySelector('input[name="pace"]:checked') !== null);
  }

  value(selector) {
    return this.evaluate((s) => document.querySelector(s)?.value ?? null, selector);
  }

  exists(selector) {
    return this.evaluate((s) => document.querySelector(s) !== null, selector);
  }

  focus(selector) {
    return this.evaluate((s) => document.querySelector(s).focus(), selector);
  }

  // As a user replaces Ea's text: a click into it, all of it selected and deleted,
  // the new text typed.
  async typeA(text) {
    await this.click('#Ea');
    await this.evaluate(() => document.getElementById('Ea').select());
    await this.press('Backspace');
    await this.type(text);
  }

  boxes() {
    return this.evaluate(
      (names) => Object.fromEntries(names.map((id) => [id, document.getElementById(id).value])),
      boxNames,
    );
  }

  // The open dialog's title and text, once one is open.
  async dialog(timeout = 30000) {
    await this.waitFor(() => document.querySelector('dialog[open]') !== null, { timeout });
    return this.evaluate(() => {
      const box = document.querySelector('dialog[open]');
      return {
        title: box.querySelector('.caption').textContent,
        text: box.querySelector('p').textContent,
        error: box.classList.contains('error'),
        buttons: [...box.querySelectorAll('button')].map((b) => b.textContent),
      };
    });
  }

  // Closes the open dialog with its button, as a user would.
  async pressOk() {
    await this.click('dialog[open] button');
    await this.waitFor(() => document.querySelector('dialog[open]') === null);
  }

  // The messages of the page's workers so far.
  posts() {
    return this.evaluate(() => window.workerPosts);
  }
}

// Chromium and Firefox: puppeteer-core's page.
class PuppeteerPage extends Page {
  constructor(session, context, page) {
    super(session);
    this.context = context;
    this.page = page;
    this.pageErrors = [];
    page.on('pageerror', (error) => this.pageErrors.push(String(error?.message ?? error)));
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  click(selector) {
    return this.page.click(selector);
  }

  type(text) {
    return this.page.keyboard.type(text);
  }

  async press(...names) {
    for (const name of names) await this.page.keyboard.press(name === 'Space' ? ' ' : name);
  }

  async goto(query = '') {
    await this.page.goto(this.session.url + query, { waitUntil: 'load' });
    await this.started();
  }

  async reload() {
    await this.page.reload({ waitUntil: 'load' });
    await this.started();
  }

  setOffline(offline) {
    return this.page.setOfflineMode(offline);
  }

  async screenshot(selector, path) {
    await (await this.page.$(selector)).screenshot({ path });
  }

  async errors() {
    return this.pageErrors;
  }

  close() {
    return this.context.close();
  }
}

// Classic scroll bars (`scrollbars: 'classic'`), as on a school's PCs, that take
// their width from the page: Chromium headless hides them unless told, Firefox and
// WebKit on GTK lay them over the page unless told.
const puppeteerEngines = {
  chromium: {
    launch: (profile, { scrollbars }) =>
      puppeteer.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        headless: true,
        userDataDir: profile,
        ignoreDefaultArgs: scrollbars === 'classic' ? ['--hide-scrollbars'] : [],
        // No connections of its own: this machine's network is closed.
        args: [
          ...(asRoot ? ['--no-sandbox'] : []),
          '--disable-gpu',
          '--disable-quic',
          '--no-first-run',
          '--disable-background-networking',
          '--disable-component-update',
          '--disable-sync',
          '--lang=en-US',
        ],
      }),
    async setLocale(page, locale) {
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setLocaleOverride', { locale });
    },
  },
  firefox: {
    launch: (profile, { scrollbars }) =>
      puppeteer.launch({
        browser: 'firefox',
        executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
        headless: true,
        userDataDir: profile,
        // No connections of its own (puppeteer already turns off updates, safe
        // browsing and the blocklist's server): this machine's network is closed.
        extraPrefsFirefox: {
          'intl.locale.requested': 'en-US',
          'intl.accept_languages': 'en-US',
          'network.captive-portal-service.enabled': false,
          'network.connectivity-service.enabled': false,
          'network.dns.disablePrefetch': true,
          'network.predictor.enabled': false,
          'network.prefetch-next': false,
          'network.trr.mode': 5,
          'browser.safebrowsing.update.enabled': false,
          'browser.region.network.url': '',
          'browser.region.update.enabled': false,
          'datareporting.policy.dataSubmissionEnabled': false,
          'toolkit.telemetry.enabled': false,
          'toolkit.telemetry.server': '',
          'media.gmp-manager.url': '',
          'extensions.getAddons.cache.enabled': false,
          'extensions.blocklist.enabled': false,
          'app.update.auto': false,
          'app.update.enabled': false,
          ...(scrollbars === 'classic' ? { 'widget.gtk.overlay-scrollbars.enabled': false } : {}),
        },
      }),
    // WebDriver BiDi's emulation.setLocaleOverride, for the page's user context.
    async setLocale(page, locale) {
      const { userContext } = page.mainFrame().browsingContext;
      await userContext.browser.session.send('emulation.setLocaleOverride', {
        locale,
        userContexts: [userContext.id],
      });
    },
  },
};

async function startPuppeteer(engine, server, url, options) {
  const profile = mkdtempSync(join(tmpdir(), `reihe-${engine}-`));
  const { launch, setLocale } = puppeteerEngines[engine];
  const browser = await launch(profile, options);
  const session = {
    engine,
    url,
    server,
    version: await browser.version(),
    // A fresh page (its own context: no cache, no storage, no service worker of
    // another test).
    async openPage({ locale, query = '', width = 800, height = 600 } = {}) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width, height });
      if (locale) await setLocale(page, locale);
      await page.evaluateOnNewDocument(recordWorkerPosts);
      const tab = new PuppeteerPage(session, context, page);
      await tab.goto(query);
      return tab;
    },
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    },
  };
  return session;
}

// WebKit: one MiniBrowser window a page, over WebDriver.
class WebDriverPage extends Page {
  constructor(session, window, driver) {
    super(session);
    this.window = window;
    this.driver = driver; // one of its own (a page in another language), or null
    this.offline = false;
  }

  // fn's value, or its error thrown here.
  async evaluate(fn, ...args) {
    const { value, error } = await this.window.executeAsync(
      `const done = arguments[arguments.length - 1];
       const args = [...arguments].slice(0, -1);
       Promise.resolve()
         .then(() => (${fn}).apply(null, args))
         .then((value) => done({ value: value === undefined ? null : value }),
               (error) => done({ error: String(error && error.stack || error) }));`,
      args,
    );
    if (error !== undefined) throw new Error(`in the page: ${error}`);
    return value;
  }

  async click(selector) {
    await this.window.click(await this.window.find(selector));
  }

  async type(text) {
    await this.window.sendKeys(await this.window.active(), text);
  }

  press(...names) {
    return this.window.pressKeys(names);
  }

  async goto(query = '') {
    await this.window.navigate(this.session.url + query);
    await this.evaluate(recordAfterLoad);
    await this.started();
  }

  async reload() {
    await this.window.refresh();
    await this.evaluate(recordAfterLoad);
    await this.started();
  }

  // WebDriver has no network switch: offline, the test server stops (its port
  // stays this origin's: it listens there again when back online).
  async setOffline(offline) {
    if (offline === this.offline) return;
    const { server } = this.session;
    if (offline) {
      this.port = server.address().port;
      await new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      });
    } else {
      await new Promise((done, fail) => {
        server.once('error', fail);
        server.listen(this.port, '127.0.0.1', () => {
          server.off('error', fail);
          done();
        });
      });
    }
    this.offline = offline;
  }

  async screenshot(selector, path) {
    writeFileSync(path, await this.window.screenshot(await this.window.find(selector)));
  }

  errors() {
    return this.evaluate(() => window.pageErrors);
  }

  async close() {
    if (this.session.page === this) this.session.page = null;
    await this.setOffline(false);
    await this.window.close();
    await this.driver?.close();
  }
}

// The locales of this machine, or made for the test (as tests/window_test.cpp
// does): the folder for LOCPATH, or null where the system has the locale.
function localeFolder(name, cache) {
  const installed = execFileSync('locale', ['-a'], { encoding: 'utf8' }).split('\n');
  const short = name.replace('UTF-8', 'utf8');
  if (installed.includes(name) || installed.includes(short)) return null;
  if (!cache.folder) cache.folder = mkdtempSync(join(tmpdir(), 'reihe-locales-'));
  const [language] = name.split('.');
  if (!existsSync(join(cache.folder, name))) {
    execFileSync('localedef', ['-i', language, '-f', 'UTF-8', join(cache.folder, name)], { stdio: 'ignore' });
  }
  return cache.folder;
}

async function startWebKit(server, url, { scrollbars }) {
  // The page's language is the browser's locale: English unless asked otherwise.
  const locales = {};
  const driverIn = async (locale) => {
    const name = `${locale.replace('-', '_')}.UTF-8`;
    const folder = localeFolder(name, locales);
    return startWebKitDriver({
      env: { ...(folder ? { LOCPATH: folder } : {}), LC_ALL: name },
      classicScrollbars: scrollbars === 'classic',
    });
  };
  const driver = await driverIn('en-US');
  const session = {
    engine: 'webkit',
    url,
    server,
    version: null,
    async openPage({ locale, query = '', width = 800, height = 600 } = {}) {
      // The driver keeps one window at a time: one a test left open (failed) goes.
      await session.page?.close().catch(() => {});
      const own = locale ? await driverIn(locale) : null;
      const window = await (own ?? driver).newSession();
      await window.send('POST', '/timeouts', { script: 120000 });
      // The viewport `width` × `height`: the window's frame added.
      const inner = { width, height };
      let rect = { width: inner.width, height: inner.height };
      for (let i = 0; i < 3; ++i) {
        await window.windowRect(rect);
        const [w, h] = (await window.executeAsync('arguments[0]([innerWidth, innerHeight])')).map(Number);
        if (w === inner.width && h === inner.height) break;
        rect = { width: rect.width + inner.width - w, height: rect.height + inner.height - h };
      }
      const tab = new WebDriverPage(session, window, own);
      session.page = tab;
      await tab.goto(query);
      return tab;
    },
    async close() {
      await session.page?.close().catch(() => {});
      await driver.close();
      if (locales.folder) rmSync(locales.folder, { recursive: true, force: true });
    },
  };
  // The engine's version: WebKitGTK's, as the driver reports it.
  const probe = await driver.newSession();
  session.version = `WebKitGTK ${probe.capabilities.browserVersion} (MiniBrowser)`;
  await probe.close();
  return session;
}

// The built page served on 127.0.0.1 and one browser for all tests of a file.
//   scrollbars  'classic' for scroll bars that take room from the page
export async function startBrowser(site, engine = chosenEngine(), options = {}) {
  if (!engines.includes(engine)) throw new Error(`REIHE_BROWSER: ${engine} is none of ${engines.join(', ')}`);
  let trouble = () => null;
  const server = await serve(site, 0, { trouble: (url) => trouble(url) });
  const url = `http://127.0.0.1:${server.address().port}/`;
  try {
    const session =
      engine === 'webkit'
        ? await startWebKit(server, url, options)
        : await startPuppeteer(engine, server, url, options);
    // A bad network from now on: 'hang', 'slow', an HTTP status, or null for none; for
    // every file, or only for those named `file` (in whichever build's folder).
    session.setNetworkTrouble = (kind, file = null) => {
      trouble = (url) => (file === null || new URL(url, 'http://x').pathname.split('/').pop() === file ? kind : null);
    };
    const close = session.close;
    session.close = async () => {
      await close();
      server.close();
    };
    return session;
  } catch (error) {
    server.close();
    throw error;
  }
}

// A fresh page: no cache, no storage, no service worker of another page.
//   locale  the browser's language (default: en-US)
//   query   added to the page's address
//   width   of the viewport (800), and its height (600)
export const openPage = (session, options) => session.openPage(options);

// Run in the page: one click on "Rechne" to the box that ends the run, in ms.
export const clickToBox = () =>
  new Promise((done) => {
    const box = document.getElementById('messageBox');
    const start = performance.now();
    new MutationObserver((_, observer) => {
      if (!box.open) return;
      observer.disconnect();
      done(performance.now() - start);
    }).observe(box, { attributes: true });
    document.getElementById('Button1').click();
  });

// The same as the page's methods, for short calls.
export const typeA = (page, text) => page.typeA(text);
export const boxes = (page) => page.boxes();
export const dialog = (page, timeout) => page.dialog(timeout);
export const pressOk = (page) => page.pressOk();
