// The page in a room on orvan-server: a host page, a guest page and an orvan-headless guest play
// a three-player game, and a watcher page comes in by its link mid-game. Every screen ends
// alike, at the same clock, and so do the offline headless replays of the room's recording (the
// headless guest's --record and the page's download are the same file). A join to a room that
// does not exist is refused in one line and the page plays offline. The server is ORVAN_SERVER.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {after, before, test} from 'node:test';

import {
  canvasData, canvasRgb, catchDownloads, compareRgb, copiedByHand, decodePng, exited, firstLine,
  headlessExe, launchBrowser, openPage, quitFromResult, replayHeadless, siteDir,
} from './page_driver.mjs';

const serverExe = resolve(process.env.ORVAN_SERVER ?? 'build/server/orvan-server');
const Wait = 30000;  // the longest any one state may take to come, on a loaded machine

const shared = {server: null, url: '', chromium: null, downloads: null, dir: ''};


before(async () => {
  shared.dir = mkdtempSync(join(tmpdir(), 'orvan-online-'));
  shared.server = spawn(serverExe, ['--port', '0', '--site', siteDir],
                        {stdio: ['ignore', 'pipe', 'inherit']});
  shared.url = await firstLine(shared.server, Wait);
  shared.chromium = await launchBrowser();
  shared.downloads = await catchDownloads(shared.chromium.browser);
});

after(async () => {
  shared.downloads?.close();
  await shared.chromium?.close();
  shared.server?.kill();
  rmSync(shared.dir, {recursive: true, force: true});
});

const lineOf = (page) => page.evaluate(() => document.getElementById('message').textContent);

async function waitForLine(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(
      document.getElementById('message').textContent), {timeout: Wait, polling: 50}, pattern.source);
}

// Polled on a timer: a page behind another draws no animation frames, but its game goes on.
async function waitForState(page, state, ms) {
  await page.waitForFunction(
      (wanted) => document.getElementById('screen').dataset.state === wanted,
      {timeout: ms, polling: 50}, state);
}

// Waits for every one of `pages` (name to page) to reach `state`; a timeout names each one's.
async function waitForAll(pages, state, ms) {
  try {
    await Promise.all(Object.values(pages).map((page) => waitForState(page, state, ms)));
  } catch (failed) {
    const states = {};
    for (const [name, page] of Object.entries(pages)) states[name] = await canvasData(page);
    throw new Error(`not all ${state}: ${JSON.stringify(states)}`, {cause: failed});
  }
}

// Keys reach only the page in front, as on a desktop.
async function press(page, keys) {
  await page.bringToFront();
  for (const key of keys) await page.keyboard.press(key);
}

// What the runner draws for a recording replayed to `endMs`: its keys before then and an end.
function replayedTo(recording, endMs) {
  const lines = recording.trimEnd().split('\n');
  // A key at the end's own moment has entered by then: a recording's end comes after its keys.
  const kept = lines.filter((line) => !/^\d+ /.test(line) || Number(line.split(' ')[0]) <= endMs);
  return replayHeadless(headlessExe, kept.filter((line) => !/ end$/.test(line)).join('\n') +
                        `\n${endMs} end\n`);
}

function assertSameScreen(actual, expected, what) {
  const {differing, first} = compareRgb(actual, expected, 640);
  assert.equal(differing, 0, `${what}: ${differing} pixels differ, the first at ` +
               JSON.stringify(first));
}

test('two pages and a headless guest play one game; a watcher page by link ends alike, and so ' +
     'do the offline replays of the room\'s recording', {timeout: 180000}, async () => {
  const {browser} = shared.chromium;
  const host = await openPage(browser, shared.url);
  await waitForState(host, 'waiting', Wait);  // the offline menu
  await host.keyboard.type('!');
  await host.waitForFunction(() => OrvanRoom.invite() !== '', {timeout: Wait, polling: 50});
  const invite = await host.evaluate(() => OrvanRoom.invite());
  // The invite carries the room's key beside its code.
  const code = /\?room=([A-Z0-9]{6})&key=[0-9a-f]{32}$/.exec(invite)?.[1];
  assert.ok(invite.startsWith(`${shared.url}?room=`) && code, `invite ${invite}`);
  assert.equal(await lineOf(host), `pozvanka ${invite}`);

  const guest = await openPage(browser, invite);
  await waitForLine(guest, new RegExp(`^hrac 2, mistnost ${code}$`));

  // Seat 3 turns with the third player's block now and then for as long as a short game lasts;
  // its keys before and after the game are left out, as a guest's are.
  const script = [];
  for (let ms = 500; ms < 30000; ms += 150) script.push(`${ms} ${[105, 106, 108, 109][script.length % 4]}`);
  const keys = join(shared.dir, 'seat3.keys');
  const record = join(shared.dir, 'seat3.rec');
  const png = join(shared.dir, 'seat3.png');
  writeFileSync(keys, script.join('\n') + '\n');
  const headless = spawn(headlessExe, ['--join', invite, '--record', record, '--png', png, keys],
                         {stdio: ['ignore', 'pipe', 'inherit']});
  const headlessEnd = exited(headless, 150000);
  headless.stderr?.on('data', (chunk) => process.stderr.write(chunk));

  try {
    // Three players, fast, started: the menu's and the colour screen's keys are the host's.
    await press(host, ['NumpadAdd', 'NumpadAdd', 'NumpadMultiply', 'NumpadMultiply',
                       'NumpadMultiply', 'NumpadMultiply', 'NumpadMultiply', 'NumpadMultiply',
                       'KeyS', ' ']);
    await waitForState(host, 'running', Wait);
    const watcher = await openPage(browser, `${invite}&watch`);
    await press(guest, ['KeyW', 'KeyA']);
    await press(host, ['Numpad8', 'Numpad4']);
    await press(guest, ['KeyX']);
    await waitForLine(watcher, new RegExp(`^divak, mistnost ${code}$`));

    // The result: every page waits for the host's Enter on the same screen.
    await waitForAll({host, guest, watcher}, 'waiting', 40000);
    const result = await canvasRgb(host);
    assertSameScreen(await canvasRgb(guest), result, 'the guest page\'s result');
    assertSameScreen(await canvasRgb(watcher), result, 'the watcher page\'s result');

    await quitFromResult(host, Wait);
    await waitForAll({host, guest, watcher}, 'ended', Wait);
    const {code: exitCode, output} = await headlessEnd;
    assert.equal(exitCode, 0, output);
    const ended = /ended: exit 0 at (\d+) ms\s*$/.exec(output);
    assert.ok(ended, `the headless guest's last line: ${output}`);
    const headlessScreen = decodePng(readFileSync(png)).rgb;
    for (const [name, page] of [['host', host], ['guest', guest], ['watcher', watcher]]) {
      const state = await canvasData(page);
      assert.equal(state.exitCode, '0', name);
      assert.equal(state.clockMs, ended[1], `${name} ends at the headless guest's clock`);
      assertSameScreen(await canvasRgb(page), headlessScreen, `the ${name} page's end`);
      assert.deepEqual(page.errors, [], name);
    }

    // The page's download is the room's recording, as the headless guest wrote it.
    await host.evaluate(() => document.getElementById('download-recording').click());
    const downloaded = (await shared.downloads.next()).bytes.toString('utf8');
    const recording = readFileSync(record, 'utf8');
    assert.equal(downloaded, recording);
    for (const page of [guest, watcher]) {
      assert.equal(await page.evaluate(() => UTF8ToString(_OrvanRecordingText())), recording);
    }
    const keyLines = recording.split('\n').filter((line) => /^\d+ \d+$/.test(line));
    const typed = new Set(keyLines.map((line) => Number(line.split(' ')[1])));
    for (const [seat, block] of [['2', [119, 97, 120, 100]], ['3', [105, 106, 108, 109]]]) {
      assert.ok(block.some((key) => typed.has(key)), `seat ${seat} steered: ${recording}`);
    }
    assertSameScreen(replayHeadless(headlessExe, recording).screen.rgb, headlessScreen,
                     'the recording replayed offline');
    // Replayed to just before the host's Enter, it shows the result every page showed.
    const enter = keyLines.filter((line) => line.endsWith(' 13')).pop();
    assert.ok(enter, recording);
    assertSameScreen(replayedTo(recording, Number(enter.split(' ')[0]) - 1).screen.rgb, result,
                     'the recording replayed offline to the result');
  } finally {
    headless.kill();
  }
});

test('a join to a room that does not exist, by its link or its code typed, is refused in one ' +
     'line, and the page plays offline',
     {timeout: 60000}, async () => {
  const page = await openPage(shared.chromium.browser, `${shared.url}?room=ZZZZZZ`);
  await waitForLine(page, /nelze/);
  assert.equal(await lineOf(page), 'Do mistnosti ZZZZZZ nelze: no such room');
  await waitForState(page, 'waiting', Wait);
  assert.equal((await canvasData(page)).message, 'Do mistnosti ZZZZZZ nelze: no such room');
  // A code typed in the help, in small letters, is looked for in capitals.
  await page.bringToFront();
  if (await page.evaluate(() => document.getElementById('help').hidden)) {
    await page.keyboard.type('?');  // the help, over the screen where it does not fit beside it
  }
  await page.focus('#room-code');
  await page.keyboard.type('yyyyyy');
  await page.keyboard.press('Enter');
  await waitForLine(page, /YYYYYY/);
  assert.equal(await lineOf(page), 'Do mistnosti YYYYYY nelze: no such room');
  await waitForState(page, 'waiting', Wait);
  assert.deepEqual(page.errors, []);
});

test('without the Clipboard API (a page on a LAN address), "Copy the invite" selects the invite for the player and says so', async () => {
  const host = await openPage(shared.chromium.browser, `${shared.url}?seed=4`);
  await waitForState(host, 'waiting', Wait);
  await host.evaluate(() => Object.defineProperty(navigator, 'clipboard', {get: () => undefined}));
  await host.keyboard.type('!');
  await host.waitForFunction(() => OrvanRoom.invite() !== '', {timeout: Wait, polling: 50});
  const invite = await host.evaluate(() => OrvanRoom.invite());
  await host.keyboard.press('?');  // the help, over the screen
  await host.click('#room-copy');
  assert.equal(await copiedByHand(host), invite);
  assert.deepEqual(host.errors, []);
  await host.close();
});

test('a page opened by the invite shows the room\'s key in its first message alone, never in ' +
     'the upgrade\'s address a proxy logs', {timeout: 60000}, async () => {
  const host = await openPage(shared.chromium.browser, shared.url);
  await waitForState(host, 'waiting', Wait);
  await host.keyboard.type('!');
  await host.waitForFunction(() => OrvanRoom.invite() !== '', {timeout: Wait, polling: 50});
  const invite = await host.evaluate(() => OrvanRoom.invite());
  const [, code, key] = /\?room=([A-Z0-9]{6})&key=([0-9a-f]{32})$/.exec(invite) ?? [];
  assert.ok(key, `invite ${invite}`);

  const watcher = await shared.chromium.browser.newPage();
  await watcher.evaluateOnNewDocument(() => {
    window.socketsSeen = [];
    const Native = window.WebSocket;
    window.WebSocket = class extends Native {
      constructor(url, ...rest) {
        super(url, ...rest);
        const seen = {url: String(url), first: null};
        window.socketsSeen.push(seen);
        const send = this.send.bind(this);
        this.send = (data) => {
          if (seen.first === null) seen.first = data;
          send(data);
        };
      }
    };
  });
  await watcher.goto(`${invite}&watch`);
  await waitForLine(watcher, new RegExp(`^divak, mistnost ${code}$`));
  const seen = await watcher.evaluate(() => window.socketsSeen);
  assert.equal(seen.length, 1);
  assert.ok(seen[0].url.endsWith(`/rooms?room=${code}`), seen[0].url);
  assert.deepEqual(JSON.parse(seen[0].first), {op: 'watch', room: code, key});
  await watcher.close();
  await host.close();
});
