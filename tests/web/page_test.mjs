// The page in a headless browser against the headless runner: the same seed and keys give the
// same screen, pixel for pixel, in the menu, after a game and after Ctrl-Break.
import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {
  canvasData, canvasRgb, compareRgb, headlessExe, openPage, replayHeadless, runHeadless,
  siteAndBrowser, waitForState,
} from './page_driver.mjs';

const shared = siteAndBrowser();

// A script line for the runner typing `code` at `ms`.
const line = (ms, code) => `${ms} ${code}\n`;
const Plus = 43;
const Star = 42;
const Slash = 47;
const Minus = 45;

// The page with the given seed, once its menu waits for a key.
async function openMenu(seed) {
  const page = await openPage(shared.chromium.browser, `${shared.site.url}?seed=${seed}`);
  await waitForState(page, 'waiting');
  return page;
}

// Closes a page that raised no error of its own.
async function closeCleanly(page) {
  assert.deepEqual(page.errors, []);
  await page.close();
}

async function press(page, keys) {
  for (const key of keys) await page.keyboard.press(key);
}

async function assertScreenEqualsHeadless(page, seed, script, what) {
  const expected = runHeadless(headlessExe, seed, script);
  const actual = await canvasRgb(page);
  const {differing, first} = compareRgb(actual, expected.screen.rgb, expected.screen.width);
  assert.equal(differing, 0, `${what}: ${differing} pixels differ, first at ${JSON.stringify(first)}`);
  return expected;
}

// Notes after the page's own handler whether it kept the browser from acting on a key.
async function recordDefaultsPrevented(page) {
  await page.evaluate(() => {
    window.prevented = {};
    window.addEventListener('keydown', (event) => {
      window.prevented[event.code] = event.defaultPrevented;
    });
  });
}

test('the menu equals the headless menu, also after settings keys, and keeps the game keys from the browser', async () => {
  const page = await openMenu(7);
  await assertScreenEqualsHeadless(page, 7, '', 'first menu');

  await recordDefaultsPrevented(page);
  await press(page, ['NumpadAdd', 'NumpadAdd', 'NumpadMultiply', 'NumpadMultiply', 'NumpadDivide',
                     'NumpadSubtract', 'NumpadAdd', 'NumpadAdd']);
  await waitForState(page, 'waiting');
  const keys = [Plus, Plus, Star, Star, Slash, Minus, Plus, Plus];
  await assertScreenEqualsHeadless(page, 7, keys.map((code, i) => line(i, code)).join(''),
                                   'menu after settings keys');

  // Keys the menu ignores: the game gets them, the browser keeps only its own.
  await press(page, [' ', 'Slash', 'Quote', 'ArrowDown', 'F5']);
  const prevented = await page.evaluate(() => window.prevented);
  assert.deepEqual(prevented, {
    NumpadAdd: true, NumpadMultiply: true, NumpadDivide: true, NumpadSubtract: true, Space: true,
    Slash: true, Quote: true, ArrowDown: true, F5: false,
  });
  await closeCleanly(page);
});

// Where the canvas is shown, in CSS pixels (the page's device pixel ratio is 1 here).
async function shownAt(page) {
  return page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return {left: box.left, top: box.top, width: box.width, height: box.height};
  });
}

test('the screen is shown at the largest whole scale that fits, sharp and centred on black', async () => {
  const page = await openMenu(1);
  const cases = [
    {viewport: {width: 1280, height: 1024}, shown: {left: 0, top: 32, width: 1280, height: 960}},
    {viewport: {width: 1000, height: 700}, shown: {left: 180, top: 110, width: 640, height: 480}},
    {viewport: {width: 2000, height: 1500}, shown: {left: 40, top: 30, width: 1920, height: 1440}},
  ];
  for (const {viewport, shown} of cases) {
    await page.setViewport(viewport);
    await page.waitForFunction(
        (width) => document.getElementById('screen').getBoundingClientRect().width === width, {},
        shown.width);
    assert.deepEqual(await shownAt(page), shown, `in ${viewport.width} x ${viewport.height}`);
  }
  const style = await page.evaluate(() => ({
    rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
    around: getComputedStyle(document.body).backgroundColor,
  }));
  assert.deepEqual(style, {rendering: 'pixelated', around: 'rgb(0, 0, 0)'});
  await closeCleanly(page);
});

test('a seeded game played with keys ends as in the headless run, and Q ends the program until a key starts it again', async () => {
  const seed = 12345;
  const page = await openMenu(seed);
  // TickDelay 30 down to 2, in two runs of keys the keyboard can hold.
  for (let run = 0; run < 2; ++run) {
    await press(page, Array(14).fill('NumpadMultiply'));
    await waitForState(page, 'waiting');
  }
  await press(page, ['KeyS']);  // the colours screen waits
  await waitForState(page, 'waiting');
  await press(page, [' ']);  // play until the worm crashes; the result waits for Enter
  await waitForState(page, 'waiting');

  let script = '';
  for (let i = 0; i < 28; ++i) script += line(i, Star);
  script += line(28, 83) + line(29, 32);
  const played = await assertScreenEqualsHeadless(page, seed, script, 'result of the game');
  assert.match(played.lastLine, /^stopped: waiting for a key/);

  await press(page, ['Enter']);
  await waitForState(page, 'waiting');
  script += line(100000000, 13);
  await assertScreenEqualsHeadless(page, seed, script, 'menu after the game');

  await press(page, ['KeyQ']);
  await waitForState(page, 'ended');
  const ended = await canvasData(page);
  assert.equal(ended.exitCode, '0');
  assert.match(ended.message, /skoncil.*klavesa/);

  await press(page, ['KeyX']);  // any key starts a fresh program, with the default settings
  await waitForState(page, 'waiting');
  assert.equal((await canvasData(page)).message, '');
  await assertScreenEqualsHeadless(page, seed, '', 'menu of the fresh program');
  await closeCleanly(page);
});

test('Ctrl+Pause during play ends with exit code 255 and the headless run\'s "^C" screen', async () => {
  const seed = 4242;
  const page = await openMenu(seed);
  await press(page, ['KeyS']);
  await waitForState(page, 'waiting');
  await press(page, [' ']);
  await new Promise((done) => setTimeout(done, 300));
  await page.keyboard.down('Control');
  await page.keyboard.press('Pause');
  await page.keyboard.up('Control');
  await waitForState(page, 'ended');

  const ended = await canvasData(page);
  assert.equal(ended.exitCode, '255');
  assert.ok(Number(ended.clockMs) > 0, 'the break came during play');
  // The runner types the break when its clock reaches the page's clock at the break.
  const script = line(0, 83) + line(0, 32) + `${ended.clockMs} break\n`;
  const broken = await assertScreenEqualsHeadless(page, seed, script, '"^C" screen');
  assert.equal(broken.lastLine, `ended: exit 255 at ${ended.clockMs} ms`);

  await page.mouse.click(10, 10);  // a click starts a fresh program too
  await waitForState(page, 'waiting');
  await assertScreenEqualsHeadless(page, seed, '', 'menu of the program started by a click');
  await closeCleanly(page);
});

// Tells the page it is hidden or shown, as switching tabs does.
async function setHidden(page, hidden) {
  await page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => value});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('a hidden page holds the game still and goes on where it stopped, with no burst of ticks', async () => {
  const page = await openMenu(4242);
  await press(page, ['KeyS', ' ']);  // TickDelay 30
  await new Promise((done) => setTimeout(done, 200));
  const clockMs = async () => page.evaluate(() => OrvanPage.stats().clockMs);

  await setHidden(page, true);
  const hidden = await clockMs();
  await new Promise((done) => setTimeout(done, 500));
  assert.equal(await clockMs(), hidden, 'no tick while hidden');

  await setHidden(page, false);
  await new Promise((done) => setTimeout(done, 300));
  const advanced = (await clockMs()) - hidden;
  assert.ok(advanced >= 150 && advanced <= 450, `${advanced} ms of play in 300 ms after showing`);
  assert.equal((await canvasData(page)).state, 'running');
  await closeCleanly(page);
});

// The page with a count of the WebSockets it opens (a room's way to the server), once its menu
// waits; the test's static server has no rooms, so each one fails and the page plays on alone.
async function openCountingSockets(seed) {
  const page = await shared.chromium.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.evaluateOnNewDocument(() => {
    delete window.RTCPeerConnection;
    const Opened = window.WebSocket;
    window.socketsOpened = 0;
    window.WebSocket = function (...args) {
      ++window.socketsOpened;
      return new Opened(...args);
    };
  });
  await page.goto(`${shared.site.url}?seed=${seed}`);
  await waitForState(page, 'waiting');
  return page;
}

// Firefox reports the refused socket as an error of the page's.
async function closeBesidesRefusedSocket(page) {
  page.errors = page.errors.filter((error) => !/can.t establish a connection/.test(error));
  await closeCleanly(page);
}

const socketsOpened = (page) => page.evaluate(() => window.socketsOpened);

test('! in a game asks before hosting throws it away: another key plays on, a second ! hosts; at the menu it hosts at once', async () => {
  const page = await openCountingSockets(2);
  await press(page, ['KeyS']);
  await waitForState(page, 'waiting');  // the colours screen
  await press(page, [' ']);
  await waitForState(page, 'running');
  await press(page, ['!']);
  assert.match((await canvasData(page)).message, /^Zalozenim mistnosti skonci rozehrana hra\./);
  assert.equal(await socketsOpened(page), 0, 'the first ! hosted');
  assert.equal((await canvasData(page)).state, 'running');
  await press(page, ['KeyW', '!']);  // another key keeps the game, and the next ! asks again
  assert.equal(await socketsOpened(page), 0, 'a ! after another key hosted');
  assert.match((await canvasData(page)).message, /^Zalozenim mistnosti/);
  await press(page, ['Escape']);
  await waitForState(page, 'waiting');
  const recording = await page.evaluate(() => UTF8ToString(_OrvanRecordingText()));
  assert.doesNotMatch(recording, /^\d+ 33$/m, 'a ! reached the game');
  const {differing} = compareRgb(await canvasRgb(page), replayHeadless(headlessExe, recording).screen.rgb, 640);
  assert.equal(differing, 0, 'the game went on as its recording replays headless');

  await press(page, ['KeyS']);
  await waitForState(page, 'waiting');
  await press(page, [' ', '!', '!']);
  await page.waitForFunction(() => window.socketsOpened === 1);
  await closeBesidesRefusedSocket(page);

  const atMenu = await openCountingSockets(2);
  await press(atMenu, ['!']);
  await atMenu.waitForFunction(() => window.socketsOpened === 1);
  await closeBesidesRefusedSocket(atMenu);
});
