// The page's service worker in a headless browser: after one visit the page opens and plays a
// seeded game with the network gone, equal to the headless run; a new build replaces the old
// one, which a tab opened on the old build says and takes at its menu, keeping its recording.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import {
  canvasRgb, compareRgb, headlessExe, launchBrowser, openPage, runHeadless, serveSite, siteDir,
  waitForState,
} from './page_driver.mjs';

const pageSource = resolve(dirname(fileURLToPath(import.meta.url)), '../../src/backends/page');

let chromium;
let copies = [];

before(async () => {
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  for (const dir of copies) rmSync(dir, {recursive: true, force: true});
});

// A copy of the site of its own, to change or take offline.
function copySite() {
  const dir = mkdtempSync(join(tmpdir(), 'orvan-site-'));
  copies.push(dir);
  cpSync(siteDir, dir, {recursive: true});
  return dir;
}

const cacheOf = (dir) =>
  /const Cache = '([^']+)'/.exec(readFileSync(join(dir, 'service-worker.js'), 'utf8'))[1];

// Opens the page and reloads it once its worker is active, so the worker serves it.
async function openControlled(url) {
  const page = await openPage(chromium.browser, url);
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await waitForState(page, 'waiting');
  return page;
}

async function assertScreen(page, seed, script, what) {
  const expected = runHeadless(headlessExe, seed, script);
  const {differing, first} = compareRgb(await canvasRgb(page), expected.screen.rgb, 640);
  assert.equal(differing, 0, `${what}: ${differing} pixels differ, first at ${JSON.stringify(first)}`);
}

test('after one visit the page opens and plays a seeded game with the network gone', async () => {
  const dir = copySite();
  const site = await serveSite(dir);
  const seed = 12;
  const page = await openControlled(`${site.url}?seed=1`);
  assert.deepEqual(await page.evaluate(() => caches.keys()), [cacheOf(dir)]);

  site.close();
  await page.setOfflineMode(true);
  await page.goto(`${site.url}?seed=${seed}`);
  await waitForState(page, 'waiting');
  await assertScreen(page, seed, '', 'menu offline');
  await page.keyboard.press('KeyS');
  await waitForState(page, 'waiting');
  await page.keyboard.press(' ');  // the worm runs until it crashes; the result waits
  await waitForState(page, 'waiting', 60000);
  await assertScreen(page, seed, '0 83\n1 32\n', 'result of a game offline');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a first visit fetches each file once: the worker takes what the page fetched', async () => {
  const dir = copySite();
  const site = await serveSite(dir);
  const page = await openPage(chromium.browser, site.url);
  await waitForState(page, 'waiting');
  const cached = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const cache = await caches.open((await caches.keys())[0]);
    return (await cache.keys()).map((request) => new URL(request.url).pathname).sort();
  });
  const files = readdirSync(dir).filter((name) => !/\.gz$|^service-worker\.js$/.test(name));
  assert.deepEqual(cached, ['/', ...files.map((name) => `/${name}`)].sort());
  // The browser fetches the tab's and the home screen's icons for itself, past the worker.
  const fetched = site.requests.filter(({dest}) => dest !== 'image').map(({path}) => path);
  assert.deepEqual(fetched.filter((path, at) => fetched.indexOf(path) !== at), [],
                   `requests: ${fetched.join(' ')}`);
  assert.deepEqual(page.errors, []);
  await page.close();
  site.close();
});

// Polls the page's title until it is `title` (a reload in between may cut a try short).
async function untilTitle(page, title, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    try {
      if (await page.title() === title) return;
    } catch (reloading) {
      // The page was between documents: try again.
    }
    if (Date.now() > end) throw new Error(`the title never became ${title}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

const keysOf = (recording) => recording.split('\n').filter((line) => /^\d+ \d+$/.test(line))
                                  .map((line) => Number(line.split(' ')[1]));

test('a new build is said to be ready and taken at the menu; a tab in a game plays on to its menu and keeps its recording', async () => {
  const dir = copySite();
  const site = await serveSite(dir);
  const oldCache = cacheOf(dir);
  const old = await openControlled(`${site.url}?seed=5`);
  await old.keyboard.press('KeyS');  // in a game: its colours screen waits
  await waitForState(old, 'waiting');

  // A new build: another index.html, and its worker made as the build makes it.
  const index = join(dir, 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('<title>Kolvar Orvan</title>',
                                                           '<title>Kolvar Orvan, again</title>'));
  execFileSync('cmake', [`-DSITE=${dir}`, `-DTEMPLATE=${join(pageSource, 'service_worker.js.in')}`,
                         '-P', join(pageSource, 'service_worker.cmake')]);
  const newCache = cacheOf(dir);
  assert.notEqual(newCache, oldCache);

  // A tab opened now comes from the old build's worker, which finds the new one: once it has
  // taken over, the tab at its menu loads the new build on its own, one load after the first.
  const fresh = await openPage(chromium.browser, `${site.url}?seed=5`);
  await untilTitle(fresh, 'Kolvar Orvan, again');
  await waitForState(fresh, 'waiting');
  assert.deepEqual(await fresh.evaluate(() => caches.keys()), [newCache]);

  // The tab in a game is told, and plays on in the old build.
  await old.waitForFunction(() => /^Nova verze stranky je pripravena: nacte se v menu\.$/.test(
      document.getElementById('message').textContent), {timeout: 20000});
  assert.equal(await old.title(), 'Kolvar Orvan');
  await assertScreen(old, 5, '0 83\n', 'colours screen in the old tab');
  await old.bringToFront();  // a hidden tab holds its game still
  await old.keyboard.press(' ');
  await waitForState(old, 'running');
  await old.keyboard.press('Numpad8');  // a key of play: the menu after Esc is not the colours screen
  await old.keyboard.press('Escape');  // back to the menu: the new build comes
  await untilTitle(old, 'Kolvar Orvan, again');
  await waitForState(old, 'waiting');
  await assertScreen(old, 5, '', 'the new build\'s menu');
  const kept = await old.evaluate(() => OrvanRecording.last());
  assert.match(kept, /^seed 5$/m);
  assert.deepEqual(keysOf(kept), [115, 32, 56, 27], `the old build's game: ${kept}`);
  assert.deepEqual(old.errors, []);
  assert.deepEqual(fresh.errors, []);
  await old.close();
  await fresh.close();
  site.close();
});
