// Game pads in a headless browser, which has no pad of its own: navigator.getGamepads is replaced
// before the page loads and a plain Event('gamepadconnected') carries each fake pad. Two pads
// set the menu, start a seeded game, steer it and leave its result; the menu equals the headless
// runner's for the keys the pads stand for, and the game's recording replays headless to the
// very screen the page shows at the result.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
  canvasData, canvasRgb, compareRgb, decodePng, headlessExe, runHeadless, settle, siteAndBrowser,
  waitForState,
} from './page_driver.mjs';

const shared = siteAndBrowser();

// The standard layout's buttons the test presses.
const A = 0;
const Back = 8;
const Start = 9;
const Up = 12;
const Right = 15;
const RightShoulder = 5;

// Fake pads the page reads through navigator.getGamepads, set up before its scripts run.
function installFakePads() {
  const pads = [null, null, null, null];
  navigator.getGamepads = () => pads.slice();
  window.fakePads = {
    plug(index) {
      pads[index] = {
        index, id: `fake pad ${index}`, mapping: 'standard', connected: true, timestamp: 0,
        axes: [0, 0, 0, 0],
        buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
      };
      const event = new Event('gamepadconnected');
      event.gamepad = pads[index];
      window.dispatchEvent(event);
    },
    set(index, button, down) {
      pads[index].buttons[button] = {pressed: down, touched: down, value: down ? 1 : 0};
    },
    stick(index, x, y) {
      pads[index].axes[0] = x;
      pads[index].axes[1] = y;
    },
  };
}

async function openWithPads(seed) {
  const page = await shared.chromium.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.evaluateOnNewDocument(installFakePads);
  await page.goto(`${shared.site.url}?seed=${seed}`);
  await waitForState(page, 'waiting');
  await page.evaluate(() => {
    window.fakePads.plug(0);
    window.fakePads.plug(1);
  });
  await page.waitForFunction(() => OrvanPads.connected() === 2);
  return page;
}

// Down for two frames, up for two: one press as the page reads pads once a frame.
async function press(page, pad, button) {
  await page.evaluate((p, b) => window.fakePads.set(p, b, true), pad, button);
  await settle(page);
  await page.evaluate((p, b) => window.fakePads.set(p, b, false), pad, button);
  await settle(page);
}

// Waits until the canvas shows what the runner draws for `script` (a screen can take a frame).
async function expectScreenOf(page, seed, script, what) {
  const expected = runHeadless(headlessExe, seed, script);
  let differing = -1;
  let first = null;
  for (let tries = 0; tries < 50 && differing !== 0; ++tries) {
    if (tries > 0) await settle(page);
    ({differing, first} = compareRgb(await canvasRgb(page), expected.screen.rgb,
                                     expected.screen.width));
  }
  assert.equal(differing, 0, `${what}: ${differing} pixels differ, first at ${JSON.stringify(first)}`);
  return expected;
}

// The runner's last screen for a recording, as the page handed it over.
function replayHeadless(recording) {
  const dir = mkdtempSync(join(tmpdir(), 'orvan-pads-'));
  try {
    writeFileSync(join(dir, 'game.txt'), recording);
    let output;
    try {
      output = execFileSync(headlessExe, ['--png', join(dir, 'screen.png'), join(dir, 'game.txt')],
                            {encoding: 'utf8'});
    } catch (failed) {
      output = failed.stdout;
    }
    return {screen: decodePng(readFileSync(join(dir, 'screen.png'))), lastLine: output.trim()};
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

test('two pads set the menu, start, steer and leave a seeded game that replays headless to the same screen', async () => {
  const seed = 777;
  const page = await openWithPads(seed);
  // The menu: one player more from pad 1, ten times faster from pad 2 (TickDelay 20).
  await press(page, 0, Right);
  await waitForState(page, 'waiting');
  for (let i = 0; i < 10; ++i) {
    await press(page, 1, Up);
    await waitForState(page, 'waiting');
  }
  let script = '0 43\n';
  for (let i = 0; i < 10; ++i) script += `${i + 1} 42\n`;
  await expectScreenOf(page, seed, script, 'menu set from the pads');

  await press(page, 1, A);  // S: the colours screen waits
  await waitForState(page, 'waiting');
  await press(page, 0, A);  // Enter: play
  await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'running');
  // Pad 1 turns player 1 up by its d-pad, pad 2 player 2 up-left by its stick, and a colour.
  await press(page, 0, Up);
  await page.evaluate(() => window.fakePads.stick(1, -0.8, -0.8));
  await settle(page);
  await page.evaluate(() => window.fakePads.stick(1, 0, 0));
  await press(page, 1, RightShoulder);
  // The worms go on to a result, which waits for Enter.
  await waitForState(page, 'waiting', 60000);
  const recording = await page.evaluate(() => UTF8ToString(_OrvanRecordingText()));
  const keys = recording.split('\n').filter((line) => /^\d+ \d+$/.test(line))
                   .map((line) => Number(line.split(' ')[1]));
  assert.deepEqual(keys.slice(0, 13), [43, ...Array(10).fill(42), 115, 13], recording);
  assert.ok(keys.includes(56), `player 1's up (8) from pad 1's d-pad: ${keys}`);
  assert.ok(keys.includes(113), `player 2's up-left (q) from pad 2's stick: ${keys}`);
  assert.ok(keys.includes(116), `player 2's colour up (t) from pad 2's shoulder: ${keys}`);
  const replayed = replayHeadless(recording);
  assert.match(replayed.lastLine, /waiting for a key/);
  const {differing, first} = compareRgb(await canvasRgb(page), replayed.screen.rgb,
                                        replayed.screen.width);
  assert.equal(differing, 0, `result: ${differing} pixels differ, first at ${JSON.stringify(first)}`);

  // A leaves the result, Back quits the menu.
  await press(page, 0, A);
  await waitForState(page, 'waiting');
  await press(page, 1, Back);
  await waitForState(page, 'ended');
  assert.equal((await canvasData(page)).exitCode, '0');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('no direction of a pad types a menu key', async () => {
  const seed = 5;
  const page = await openWithPads(seed);
  // Player 2's up-left is Q, which would quit; in the menu the stick types nothing, and the
  // d-pad's right after it only the one more player.
  await page.evaluate(() => window.fakePads.stick(1, -0.9, -0.9));
  await settle(page);
  await page.evaluate(() => window.fakePads.stick(1, 0, 0));
  await settle(page);
  await press(page, 1, Right);
  await waitForState(page, 'waiting');
  assert.equal((await canvasData(page)).state, 'waiting');
  const recording = await page.evaluate(() => UTF8ToString(_OrvanRecordingText()));
  assert.deepEqual(recording.split('\n').filter((line) => /^\d+ \d+$/.test(line))
                       .map((line) => Number(line.split(' ')[1])), [43], recording);
  await expectScreenOf(page, seed, '0 43\n', 'the menu with one player more');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('after Back ends the program, A or Start of a pad starts it again at its menu', async () => {
  const seed = 12;
  const page = await openWithPads(seed);
  for (const [pad, button] of [[0, A], [1, Start]]) {
    await press(page, pad, Back);
    await waitForState(page, 'ended');
    await press(page, pad, button);
    await waitForState(page, 'waiting');
    await expectScreenOf(page, seed, '', `the menu after Back and button ${button}`);
    // Still the menu a few frames on: the button pressed into the new run typed nothing there
    // (A or Start would have started a game).
    await settle(page);
    await settle(page);
    await expectScreenOf(page, seed, '', `the menu frames after button ${button}`);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});
