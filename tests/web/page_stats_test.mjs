// A host page in a room with an orvan-headless guest: F3, and the help's button, turn the room's
// line under the screen to this machine's network figures, renewed each second, and back to the
// room's line; the figures never reach the game (the room's recording holds only the keys the
// game was typed) nor its canvas, which ends as orvan-headless draws it. The server is
// ORVAN_SERVER.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {after, before, test} from 'node:test';

import {
  canvasRgb, compareRgb, decodePng, exited, headlessExe, launchBrowser, openPage, replayHeadless,
  startRoomServer,
} from './page_driver.mjs';

const serverExe = resolve(process.env.ORVAN_SERVER ?? 'build/server/orvan-server');
const Wait = 30000;  // the longest any one state may take to come, on a loaded machine
// The short line of figures as docs/online.md writes it: the guest's seat, its round trip and
// this machine's lead over it (once the guest has been heard from), goings back and kilobytes a
// second sent and received.
const Figures = /^(h2 \d+ ms [+-]?\d+ \| )?zpet \d+\.\d\/s \| ven \d+\.\d sem \d+\.\d kB\/s$/;
const Counting = '...';  // until the first second is counted
// The keys typed into the room's game as a recording names them after their moments: keypad +
// (43), q (113), then its end; F3 would be "0 61".
const GameKeys = ['43', '113', 'end'];

const shared = {server: null, url: '', chromium: null, dir: ''};

before(async () => {
  shared.dir = mkdtempSync(join(tmpdir(), 'orvan-stats-'));
  ({server: shared.server, url: shared.url} = await startRoomServer(serverExe, Wait));
  shared.chromium = await launchBrowser();
});

after(async () => {
  await shared.chromium?.close();
  shared.server?.kill();
  rmSync(shared.dir, {recursive: true, force: true});
});

const lineNow = (page) => page.evaluate(() => {
  const message = document.getElementById('message');
  return {text: message.textContent, members: message.dataset.members ?? null};
});

// Polled on a timer; a timeout names the line as it was.
async function waitForLine(page, what, condition, arg) {
  try {
    await page.waitForFunction(condition, {timeout: Wait, polling: 50}, arg);
  } catch (failed) {
    throw new Error(`${what}: ${JSON.stringify(await lineNow(page))}`, {cause: failed});
  }
}

const figuresShown = (page) => waitForLine(page, 'the figures', () => {
  const message = document.getElementById('message');
  return /^h2 \d+ ms /.test(message.textContent) && message.dataset.members === undefined;
});

// Every text the line is given from now on, with the moment it was given.
const watchLine = (page) => page.evaluate(() => {
  window.linesGiven = [];
  new MutationObserver(() => window.linesGiven.push(
      {ms: performance.now(), text: document.getElementById('message').textContent}))
      .observe(document.getElementById('message'), {childList: true, characterData: true});
});

test('F3 and the help\'s button show the network figures each second and put them away, ' +
     'the game untouched', {timeout: 120000}, async () => {
  const host = await openPage(shared.chromium.browser, shared.url);
  await host.waitForFunction(() => document.getElementById('screen').dataset.state === 'waiting',
                             {timeout: Wait, polling: 50});
  assert.equal(await host.$eval('#room-stats', (button) => button.hidden), true,
               'offline the help offers no figures');
  await host.keyboard.type('!');
  await host.waitForFunction(() => OrvanRoom.invite() !== '', {timeout: Wait, polling: 50});
  const invite = await host.evaluate(() => OrvanRoom.invite());
  const keys = join(shared.dir, 'guest.keys');
  const png = join(shared.dir, 'guest.png');
  writeFileSync(keys, '');
  const guest = spawn(headlessExe, ['--join', invite, '--png', png, keys],
                      {stdio: ['ignore', 'pipe', 'inherit']});
  const guestEnd = exited(guest, 100000);
  try {
    await waitForLine(host, 'the guest in the room',
                      () => document.getElementById('message').dataset.members === 'hraci 1 2');
    const roomLine = await lineNow(host);
    assert.equal(await host.$eval('#room-stats', (button) => button.hidden), false);

    await watchLine(host);
    await host.keyboard.press('F3');
    await figuresShown(host);
    // Two more seconds' lines, each a second after the one before: at least half of one here,
    // where the page may see each a little late.
    await waitForLine(host, 'the figures renewed', () => window.linesGiven.filter(
        (given) => given.text !== '...').length >= 3);
    const given = await host.evaluate(() => window.linesGiven);
    const figures = given.filter((line) => line.text !== Counting);
    assert.deepEqual(given.slice(0, 1).map((line) => line.text), [Counting]);
    for (const line of figures) assert.match(line.text, Figures);
    assert.match(figures.at(-1).text, /^h2 /, 'the guest\'s round trip');
    for (let i = 1; i < figures.length; ++i) {
      assert.ok(figures[i].ms - figures[i - 1].ms >= 500,
                `renewed after ${figures[i].ms - figures[i - 1].ms} ms`);
    }
    await host.keyboard.press('F3');
    await waitForLine(host, 'the room\'s line again', (wanted) => {
      const message = document.getElementById('message');
      return message.textContent === wanted.text && message.dataset.members === wanted.members;
    }, roomLine);
    assert.deepEqual(await lineNow(host), roomLine);

    // The button does the same, and the game's keys go on reaching the game meanwhile.
    await host.evaluate(() => document.getElementById('room-stats').click());
    await figuresShown(host);
    await host.keyboard.press('NumpadAdd');
    await host.evaluate(() => document.getElementById('room-stats').click());
    await waitForLine(host, 'the room\'s line after the button',
                      () => !/^(h2 |\.\.\.)/.test(document.getElementById('message').textContent));
    assert.deepEqual(await lineNow(host), roomLine);

    await host.keyboard.press('KeyQ');
    await host.waitForFunction(() => document.getElementById('screen').dataset.state === 'ended',
                               {timeout: Wait, polling: 50});
    const {code} = await guestEnd;
    assert.equal(code, 0);
    const recording = await host.evaluate(() => OrvanRecording.last());
    const typed = recording.trimEnd().split('\n').filter((line) => /^\d+ /.test(line))
        .map((line) => line.replace(/^\d+ /, ''));
    assert.deepEqual(typed, GameKeys, 'the keys of the room\'s recording');
    const screen = await canvasRgb(host);
    const expected = {
      'the guest': decodePng(readFileSync(png)).rgb,
      'the recording replayed': replayHeadless(headlessExe, recording).screen.rgb,
    };
    for (const [what, rgb] of Object.entries(expected)) {
      const {differing, first} = compareRgb(screen, rgb, 640);
      assert.equal(differing, 0, `${what}: ${differing} pixels differ, the first at ` +
                   JSON.stringify(first));
    }
    assert.deepEqual(host.errors, []);
  } finally {
    guest.kill();
  }
});
