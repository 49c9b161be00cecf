// Computer players in the page, against the headless runner: a game with bots chosen by ?bot= or
// in the help ends on the screen `orvan-headless --bot` shows for the same seed and keys; the page
// names the computer players beside the screen, and a refused ?bot= says so in one line.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {
  canvasData, canvasRgb, compareRgb, headlessExe, openPage, runHeadless, siteAndBrowser,
  waitForState,
} from './page_driver.mjs';

const shared = siteAndBrowser();

const Plus = 43;
const Star = 42;
const KeyS = 83;
const Space = 32;

// The menu at top speed with `players` players, a game started, and nobody steering player 1:
// only the computer's keys are typed in play, so the page's moments of typing cannot matter.
const menuPresses = (players) => [...Array(28).fill('NumpadMultiply'),
                                  ...Array(players - 1).fill('NumpadAdd')];
function headlessScript(players) {
  const codes = [...Array(28).fill(Star), ...Array(players - 1).fill(Plus), KeyS, Space];
  return codes.map((code, ms) => `${ms} ${code}\n`).join('');
}

async function playToResult(page, players) {
  const presses = menuPresses(players);
  // The keyboard queue holds 15 keys: wait for the menu between runs of them.
  for (let start = 0; start < presses.length; start += 14) {
    for (const key of presses.slice(start, start + 14)) await page.keyboard.press(key);
    await waitForState(page, 'waiting');
  }
  await page.keyboard.press('KeyS');  // the colours screen waits
  await waitForState(page, 'waiting');
  await page.keyboard.press(' ');  // play until one worm is left; the result waits for Enter
  await waitForState(page, 'waiting', 60000);
}

async function assertEqualsHeadless(page, seed, players, bots) {
  const options = bots.flatMap((bot) => ['--bot', bot]);
  const expected = runHeadless(headlessExe, seed, headlessScript(players), options);
  assert.match(expected.lastLine, /^stopped: waiting for a key/);
  const {differing, first} = compareRgb(await canvasRgb(page), expected.screen.rgb,
                                        expected.screen.width);
  assert.equal(differing, 0, `${bots}: ${differing} pixels differ, first at ${JSON.stringify(first)}`);
}

const botsLine = (page) => page.evaluate(() => document.getElementById('screen').dataset.bots);

test('?bot= chooses the computer players: the game ends as orvan-headless --bot, and the page names them', async () => {
  const seed = 31337;
  const page = await openPage(shared.chromium.browser, `${shared.site.url}?seed=${seed}&bot=2:easy,3`);
  await waitForState(page, 'waiting');
  const named = 'pocitac hraje za 2 (easy), 3 (hard)';
  assert.equal(await botsLine(page), named);
  assert.equal((await canvasData(page)).message, named);
  await playToResult(page, 3);
  await assertEqualsHeadless(page, seed, 3, ['2:easy', '3:hard']);
  assert.equal((await canvasData(page)).message, named);  // still there beside the result
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the help chooses the computer players for a fresh game, which ends as orvan-headless --bot', async () => {
  const seed = 2024;
  const page = await openPage(shared.chromium.browser, `${shared.site.url}?seed=${seed}`);
  await page.setViewport({width: 1920, height: 1080});  // the help beside the screen
  await waitForState(page, 'waiting');
  assert.equal(await botsLine(page), '');
  await page.select('#bot-2', 'normal');
  await page.select('#bot-1', 'easy');  // the computer may play player 1 as well
  await page.waitForFunction(() => {
    const canvas = document.getElementById('screen');
    return canvas.dataset.bots === 'pocitac hraje za 1 (easy), 2 (normal)' &&
        canvas.dataset.state === 'waiting';
  }, {timeout: 20000});
  await playToResult(page, 2);
  await assertEqualsHeadless(page, seed, 2, ['1:easy', '2:normal']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a refused ?bot= says so in one line and the page plays without the computer', async () => {
  for (const refused of ['4', '2:expert', '2,2', '2,']) {
    const page = await openPage(shared.chromium.browser,
                                `${shared.site.url}?seed=5&bot=${encodeURIComponent(refused)}`);
    await waitForState(page, 'waiting');
    const {message} = await canvasData(page);
    assert.equal(message, `Neplatne bot=${refused} (hrac 1 az 3, napr. 2:easy,3): pocitac nehraje.`);
    assert.equal(await botsLine(page), '');
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});
