// A small client of the W3C WebDriver protocol over fetch, and WebKit's driver:
// Debian's WebKitWebDriver with MiniBrowser --automation, on an Xvfb display of
// its own.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// The keys WebDriver names by code points of its own.
const keys = { Tab: '\uE004', Enter: '\uE007', Space: '\uE00D', Backspace: '\uE003', Control: '\uE009' };
export const key = (name) => keys[name] ?? name;

// An element reference: the first value of the object returned. WebKit's key
// for it is not always the W3C one.
const reference = (value) => Object.values(value)[0];

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? status}: ${value?.message ?? ''}`);
    this.error = value?.error;
  }
}

// No command waits for ever: a browser that hangs fails the test that drives it.
const commandTimeoutMs = 180000;

async function command(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    signal: AbortSignal.timeout(commandTimeoutMs),
    headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const { value } = await response.json();
  if (!response.ok) throw new WebDriverError(response.status, value);
  return value;
}

// One session: one browser window.
export class Session {
  static async create(base, capabilities) {
    const { sessionId, capabilities: granted } = await command(base, 'POST', '/session', {
      capabilities: { alwaysMatch: capabilities },
    });
    return new Session(base, sessionId, granted);
  }

  constructor(base, id, capabilities) {
    this.base = base;
    this.id = id;
    this.capabilities = capabilities;
  }

  send(method, path = '', body) {
    return command(this.base, method, `/session/${this.id}${path}`, body);
  }

  navigate(url) {
    return this.send('POST', '/url', { url });
  }

  refresh() {
    return this.send('POST', '/refresh', {});
  }

  // Runs `body` (a function body, its arguments in `arguments`) and gives what
  // its last argument, the callback, is called with.
  executeAsync(body, args = []) {
    return this.send('POST', '/execute/async', { script: body, args });
  }

  async find(selector) {
    return reference(await this.send('POST', '/element', { using: 'css selector', value: selector }));
  }

  async active() {
    return reference(await this.send('GET', '/element/active'));
  }

  click(id) {
    return this.send('POST', `/element/${id}/click`, {});
  }

  sendKeys(id, text) {
    return this.send('POST', `/element/${id}/value`, { text, value: [...text] });
  }

  // Keys pressed and released in turn, wherever the focus is.
  async pressKeys(names) {
    const actions = names.flatMap((name) => [
      { type: 'keyDown', value: key(name) },
      { type: 'keyUp', value: key(name) },
    ]);
    await this.send('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.send('DELETE', '/actions');
  }

  windowRect(rect) {
    return rect ? this.send('POST', '/window/rect', rect) : this.send('GET', '/window/rect');
  }

  // A PNG of the element, or of the viewport.
  async screenshot(id) {
    const data = await this.send('GET', id ? `/element/${id}/screenshot` : '/screenshot');
    return Buffer.from(data, 'base64');
  }

  close() {
    return this.send('DELETE');
  }
}

// A port free on the loopback address just now.
function freePort() {
  return new Promise((resolvePort, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolvePort(port));
    });
  });
}

// Xvfb on a display it picks itself; resolves with the display and the process.
function startXvfb() {
  return new Promise((resolveDisplay, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '2560x1600x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    let said = '';
    let complaint = '';
    xvfb.stderr.on('data', (chunk) => (complaint += chunk));
    xvfb.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n')) resolveDisplay({ display: `:${said.trim()}`, xvfb });
    });
    xvfb.once('error', reject);
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${complaint.trim()}`)));
  });
}

async function until(ready, what, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      if (await ready()) return;
    } catch (error) {
      if (error.fatal) throw error;
      // not yet
    }
    if (Date.now() > end) throw new Error(`${what}: not ready after ${timeout} ms`);
    await new Promise((later) => setTimeout(later, 50));
  }
}

const ended = (child) =>
  child.pid === undefined || child.exitCode !== null || child.signalCode !== null
    ? Promise.resolve()
    : new Promise((done) => child.once('exit', done));

// WebKitWebDriver on a free port, the browsers it starts on a display of their
// own; `env` is added to the environment of both (the language, for one).
// classicScrollbars: scroll bars that take room from the page, as GTK draws them
// where overlay scrolling is off.
export async function startWebKitDriver({ env = {}, classicScrollbars = false } = {}) {
  const { display, xvfb } = await startXvfb();
  const port = await freePort();
  // MiniBrowser's settings and caches in a folder of their own; its toolbar's
  // buttons and address small enough for a window as narrow as a phone's screen
  // (the page's own controls are WebKit's, not GTK's).
  const home = mkdtempSync(join(tmpdir(), 'reihe-webkit-'));
  mkdirSync(join(home, 'gtk-3.0'));
  writeFileSync(
    join(home, 'gtk-3.0', 'gtk.css'),
    'button, entry, image { min-width: 0; min-height: 0; padding: 0; margin: 0; border-width: 0; font-size: 2px; }\n',
  );
  if (classicScrollbars) {
    writeFileSync(join(home, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-overlay-scrolling = false\n');
  }
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: {
      ...process.env,
      ...env,
      DISPLAY: display,
      XDG_CONFIG_HOME: home,
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_DATA_HOME: join(home, 'data'),
    },
    stdio: 'ignore',
  });
  let failed = null;
  driver.once('error', (error) => (failed = error));
  const base = `http://127.0.0.1:${port}`;
  // Should this process end before close(), the driver and the display go with it
  // (MiniBrowser with the display).
  const onExit = () => {
    driver.kill();
    xvfb.kill();
  };
  process.once('exit', onExit);
  const stop = async () => {
    process.off('exit', onExit);
    driver.kill();
    await ended(driver);
    xvfb.kill();
    await ended(xvfb);
    // The browser may still be writing its caches as it goes: try again a while,
    // and leave the temporary folder where it will not go.
    try {
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch {
      // a folder in the temporary directory, no test's concern
    }
  };
  try {
    await until(async () => {
      if (failed) throw Object.assign(failed, { fatal: true });
      return (await command(base, 'GET', '/status')).ready !== undefined;
    }, 'WebKitWebDriver');
  } catch (error) {
    await stop();
    throw error;
  }
  return {
    base,
    display,
    newSession: () =>
      Session.create(base, {
        'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
      }),
    close: stop,
  };
}
