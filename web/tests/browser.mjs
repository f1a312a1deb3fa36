// The page in Debian's Chromium, headless, driven as a user drives it: typing into
// Ea, pressing the buttons, reading the boxes and the dialogs.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { serve } from '../serve.mjs';

export const boxNames = ['En', 'Es', 'Eungefaehr', 'EZeit'];

// The built page served on 127.0.0.1 and one browser for all tests of a file.
export async function startBrowser(site) {
  const server = await serve(site, 0);
  const profile = mkdtempSync(join(tmpdir(), 'reihe-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    // No connections of its own: this machine's network is closed.
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--lang=en-US',
    ],
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    url,
    browser,
    async close() {
      await browser.close();
      server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A fresh page (its own context: no cache, no service worker of another test),
// with every message of the run's worker recorded in window.workerPosts.
export async function openPage(session, { locale, query = '', width = 800 } = {}) {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width, height: 600 });
  if (locale) {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setLocaleOverride', { locale });
  }
  await page.evaluateOnNewDocument(() => {
    window.workerPosts = [];
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', ({ data }) => window.workerPosts.push(data));
      }
    };
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(session.url + query, { waitUntil: 'load' });
  return { page, context, errors };
}

export async function typeA(page, text) {
  await page.click('#Ea', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type('#Ea', text);
}

export const boxes = (page) =>
  page.evaluate(
    (names) => Object.fromEntries(names.map((id) => [id, document.getElementById(id).value])),
    boxNames,
  );

// The open dialog's title and text, once one is open.
export async function dialog(page, timeout = 30000) {
  await page.waitForSelector('dialog[open]', { timeout });
  return page.evaluate(() => {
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
export async function pressOk(page) {
  await page.click('dialog[open] button');
  await page.waitForSelector('dialog[open]', { hidden: true });
}
