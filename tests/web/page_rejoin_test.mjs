// A page whose connection to the server breaks mid-game without a close (the TCP forwarder in
// front of orvan-server that its socket goes through is killed) tries to take its seat again.
// The forwarder started again on its port: the guest page and a watcher page through it say the
// connection is interrupted, then restored, the guest steers on over its new socket, and every
// screen ends as the room's recording replayed offline. The forwarder left down: the guest says
// the room is lost after its tries and ends where every page was sure of the game; the host, told
// the guest left, finishes the game; each page's screen is its own recording replayed offline.
// Data channels are off: the relay is the only way between the pages. The server is
// ORVAN_SERVER.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {createServer} from 'node:net';
import {resolve} from 'node:path';
import {after, before, test} from 'node:test';

import {
  canvasData, canvasRgb, compareRgb, firstLine, headlessExe, launchBrowser, openPage,
  quitFromResult, replayHeadless, siteDir,
} from './page_driver.mjs';

const serverExe = resolve(process.env.ORVAN_SERVER ?? 'build/server/orvan-server');
const Wait = 30000;  // the longest any one state may take to come, on a loaded machine
// How long the page tries to take its seat again (page_room.js's RejoinWithinMs).
const RejoinWithinMs = 3000;
// The lines that say online play's events (backends/shared/online_lines.cpp).
const Lines = {
  interrupted: 'Spojeni se serverem preruseno: pripojuji znovu ...',
  restored: 'Spojeni se serverem obnoveno.',
  lost: 'Spojeni se serverem ztraceno: hra skoncila.',
  guestLeft: 'Hrac 2 odpojen.',
};
// A seed whose two-player game at 30 steps slower than the menu's speed lasts about 16 s
// unsteered: time enough for the connection to break and be mended before its result.
const Seed = 4;

const shared = {server: null, url: '', chromium: null};

before(async () => {
  shared.server = spawn(serverExe, ['--port', '0', '--site', siteDir],
                        {stdio: ['ignore', 'pipe', 'inherit']});
  shared.url = await firstLine(shared.server, Wait);
  shared.chromium = await launchBrowser();
});

after(async () => {
  await shared.chromium?.close();
  shared.server?.kill();
});

// A port of 127.0.0.1 free a moment ago.
async function freePort() {
  const probe = createServer();
  await new Promise((done) => probe.listen(0, '127.0.0.1', done));
  const {port} = probe.address();
  await new Promise((done) => probe.close(done));
  return port;
}

// socat on `port`, a process of its own for each connection, forwarding to `target`; resolves
// once it listens. Its group is its own, so that stop() breaks every connection through it.
async function startForwarder(port, target) {
  const child = spawn('socat', ['-d', '-d', `TCP-LISTEN:${port},bind=127.0.0.1,reuseaddr,fork`,
                                `TCP:127.0.0.1:${target}`],
                      {detached: true, stdio: ['ignore', 'ignore', 'pipe']});
  const exited = new Promise((done) => child.on('exit', done));
  await new Promise((listening, failed) => {
    let text = '';
    const timer = setTimeout(() => failed(new Error(`socat not listening: ${text}`)), Wait);
    child.stderr.on('data', (chunk) => {
      text += chunk;
      if (/ listening on /.test(text)) {
        clearTimeout(timer);
        listening();
      }
    });
    child.on('exit', (code) => failed(new Error(`socat ended with ${code}: ${text}`)));
  });
  child.stderr.resume();
  return {
    // Killed at once, with every connection it forwards: no close frame goes either way.
    async stop() {
      if (child.exitCode === null && child.signalCode === null) process.kill(-child.pid, 'SIGKILL');
      await exited;
    },
  };
}

// What the guest's page is watched for, from before its program starts: every line shown under
// the screen, with the page's clock and the program's state then, and the sockets it opened.
function watchPage() {
  window.linesShown = [];
  window.socketsOpened = [];
  const Socket = window.WebSocket;
  window.WebSocket = class extends Socket {
    constructor(...args) {
      super(...args);
      window.socketsOpened.push(performance.now());
    }
  };
  document.addEventListener('DOMContentLoaded', () => {
    const message = document.getElementById('message');
    const screen = document.getElementById('screen');
    // Each line from the records, not the text at the callback: lines said one after another
    // in one task come to a single callback.
    new MutationObserver((records) => {
      for (const record of records) {
        const text = record.type === 'characterData' ? record.target.data :
          [...record.addedNodes].map((node) => node.textContent).join('');
        if (window.linesShown.at(-1)?.text === text) continue;
        window.linesShown.push({text, atMs: performance.now(), state: screen.dataset.state});
      }
    }).observe(message, {childList: true, characterData: true, subtree: true});
  });
}

// A page whose socket goes through the forwarder on `port` (a page's socket goes to the host it
// came from), opened at `query`, once it shows `line`.
async function pageThrough(port, query, line) {
  const page = await openPage(shared.chromium.browser, `http://127.0.0.1:${port}/`);
  // Left only once its program runs: a page cut off while loading reports the fetches its
  // worker then gave up as errors (Firefox does).
  await waitForState(page, 'waiting');
  await page.evaluateOnNewDocument(watchPage);
  await page.goto(`http://127.0.0.1:${port}/${query}`);
  await waitFor(page, line, (wanted) => document.getElementById('message').textContent === wanted,
                line);
  return page;
}

// The room's pages: a host on the server itself, a guest (and, if asked, a watcher) through the
// forwarder on `port`.
async function roomPages(port, {watching = false} = {}) {
  const host = await openPage(shared.chromium.browser, `${shared.url}?seed=${Seed}`);
  await waitForState(host, 'waiting');  // loaded whole before the reload, as above
  await host.evaluateOnNewDocument(watchPage);
  await host.reload();
  await waitFor(host, 'the offline menu', () => document.getElementById('screen').dataset.state ===
                'waiting');
  await press(host, ['!']);
  await waitFor(host, 'an invite', () => OrvanRoom.invite() !== '');
  const invite = await host.evaluate(() => OrvanRoom.invite());
  const code = /\?room=([A-Z0-9]{6})&key=[0-9a-f]{32}$/.exec(invite)?.[1];
  assert.ok(code, `invite ${invite}`);
  const guest = await pageThrough(port, `?room=${code}`, `hrac 2, mistnost ${code}`);
  const watcher = watching ? await pageThrough(port, `?room=${code}&watch`, `divak, mistnost ${code}`) :
                             null;
  return {host, guest, watcher};
}

// Polled on a timer: a page behind another draws no animation frames, but its game goes on.
async function waitFor(page, what, condition, arg, timeout = Wait) {
  try {
    await page.waitForFunction(condition, {timeout, polling: 50}, arg);
  } catch (failed) {
    const seen = await page.evaluate(() => window.linesShown?.map((line) => line.text));
    throw new Error(`${what}: ${JSON.stringify({...await canvasData(page), seen})}`,
                    {cause: failed});
  }
}

const waitForState = (page, state) => waitFor(
    page, `state ${state}`, (wanted) => document.getElementById('screen').dataset.state === wanted,
    state);

// Whether a line shown under the screen says `said`: alone, or after the room's line.
const says = (text, said) => text === said || text.endsWith(` - ${said}`);

// Waits until `page` has shown `line`; resolves with what it has shown so far, each marked with
// the line of Lines it says (if any).
async function waitForLineShown(page, line) {
  await waitFor(page, `the line ${line}`, (wanted) => window.linesShown.some(
      ({text}) => text === wanted || text.endsWith(` - ${wanted}`)), line);
  const shown = await page.evaluate(() => window.linesShown);
  return shown.map((seen) => ({...seen, says: Object.values(Lines).find((said) => says(seen.text, said))}));
}

// Keys reach only the page in front, as on a desktop.
async function press(page, keys) {
  await page.bringToFront();
  for (const key of keys) await page.keyboard.press(key);
}

// The host starts a two-player game, 30 steps slower than the menu's speed.
async function startGame(host, guest) {
  await press(host, ['NumpadAdd', ...Array(30).fill('NumpadDivide'), 'KeyS', ' ']);
  await Promise.all([waitForState(host, 'running'), waitForState(guest, 'running')]);
}

const recordingOf = (page) => page.evaluate(() => UTF8ToString(_OrvanRecordingText()));
// The lines of Lines `page` has shown.
const linesOf = async (page) => (await page.evaluate(() => window.linesShown.map(({text}) => text)))
    .map((text) => Object.values(Lines).find((said) => says(text, said)));

// The page has ended, at its recording's end, on the screen the recording replays to offline,
// with no error but those `expected` matches (a pattern), if given.
async function assertEndsAsRecording(page, what, expected = null) {
  const recording = await recordingOf(page);
  const clockMs = /^(\d+) end$/m.exec(recording)?.[1];
  assert.ok(clockMs, `${what}: the recording's end: ${recording}`);
  const state = await canvasData(page);
  assert.equal(state.exitCode, '0', what);
  assert.equal(state.clockMs, clockMs, `${what} ends at its recording's end`);
  const {differing, first} = compareRgb(await canvasRgb(page),
                                        replayHeadless(headlessExe, recording).screen.rgb, 640);
  assert.equal(differing, 0, `${what}: ${differing} pixels differ from the recording replayed ` +
               `offline, the first at ${JSON.stringify(first)}`);
  assert.deepEqual(page.errors.filter((error) => !expected?.test(error)), [], what);
  return recording;
}

// Seat 2's keys in a recording: its lines `MS KEY` of the block W A X D.
const seat2Keys = (recording) => recording.split('\n').filter((line) => /^\d+ (119|97|120|100)$/.test(line));

test('a guest page whose connection breaks mid-game takes its seat again once the way is back, ' +
     'a watcher page watches again; the guest steers on, and every screen ends as the room\'s ' +
     'recording replayed offline',
     {timeout: 180000}, async () => {
  const port = await freePort();
  const target = new URL(shared.url).port;
  let forwarder = await startForwarder(port, target);
  const {host, guest, watcher} = await roomPages(port, {watching: true});
  try {
    await startGame(host, guest);
    await forwarder.stop();
    forwarder = await startForwarder(port, target);
    for (const [who, page] of [['guest', guest], ['watcher', watcher]]) {
      const shown = await waitForLineShown(page, Lines.restored);
      const said = shown.map((seen) => seen.says);
      const interrupted = said.indexOf(Lines.interrupted);
      assert.ok(interrupted >= 0 && interrupted < said.indexOf(Lines.restored),
                `${who}: ${shown.map(({text}) => text).join(' | ')}`);
      assert.equal(shown[interrupted].state, 'running', `${who}: the connection broke mid-game`);
    }

    // The guest's keys now go over its new socket only.
    await press(guest, ['KeyW', 'KeyA']);
    await press(host, ['Numpad8', 'Numpad4']);
    await press(guest, ['KeyX']);
    await Promise.all([waitForState(host, 'waiting'), waitForState(guest, 'waiting')]);
    await quitFromResult(host, Wait);
    await Promise.all([host, guest, watcher].map((page) => waitForState(page, 'ended')));

    const recording = await assertEndsAsRecording(host, 'the host');
    assert.equal(await assertEndsAsRecording(guest, 'the guest'), recording);
    assert.equal(await assertEndsAsRecording(watcher, 'the watcher'), recording);
    assert.ok(seat2Keys(recording).length > 0, `the guest steered after its rejoin: ${recording}`);
    for (const [who, page] of [['host', host], ['guest', guest], ['watcher', watcher]]) {
      const lines = await linesOf(page);
      assert.ok(!lines.includes(Lines.guestLeft) && !lines.includes(Lines.lost),
                `${who}: nobody left, nothing lost: ${JSON.stringify(lines)}`);
    }
  } finally {
    await host.close();
    await guest.close();
    await watcher.close();
    await forwarder.stop();
  }
});

test('a guest page whose way to the server stays broken tries for a few seconds, says the room ' +
     'is lost and ends where all were sure; the host finishes the game without it', {timeout: 180000},
     async () => {
  const port = await freePort();
  const forwarder = await startForwarder(port, new URL(shared.url).port);
  const {host, guest} = await roomPages(port);
  try {
    await startGame(host, guest);
    const socketsBefore = await guest.evaluate(() => window.socketsOpened.length);
    await forwarder.stop();
    const shown = await waitForLineShown(guest, Lines.lost);
    const interrupted = shown.find((seen) => seen.says === Lines.interrupted);
    const lost = shown.find((seen) => seen.says === Lines.lost);
    assert.ok(interrupted && interrupted.atMs < lost.atMs, JSON.stringify(shown));
    // Timers come late on a loaded machine, never early: the page tried for its whole bound,
    // and gave up at its end.
    const triedMs = lost.atMs - interrupted.atMs;
    assert.ok(triedMs >= RejoinWithinMs - 500 && triedMs < RejoinWithinMs + 5000,
              `tried for ${triedMs} ms`);
    const tries = (await guest.evaluate(() => window.socketsOpened)).slice(socketsBefore);
    // Chromium fails each at once, four tries in the bound; Firefox holds back a socket to a
    // host that refused the last, one try or more later.
    assert.ok(tries.length >= 2, `sockets opened again: ${tries.length}`);
    assert.ok(tries.every((atMs) => atMs < lost.atMs),
              `the tries came within the bound: ${JSON.stringify({tries, interrupted, lost})}`);

    await waitForState(guest, 'ended');
    await waitForLineShown(host, Lines.guestLeft);
    await waitForState(host, 'waiting');
    await quitFromResult(host, Wait);
    await waitForState(host, 'ended');
    await assertEndsAsRecording(host, 'the host');
    // Firefox reports each try the forwarder's port refused as an error of the page.
    await assertEndsAsRecording(guest, 'the guest', new RegExp(`ws://127\\.0\\.0\\.1:${port}/rooms`));
    const hostSaid = await linesOf(host);
    assert.ok([Lines.interrupted, Lines.lost].every((line) => !hostSaid.includes(line)),
              'the host kept its connection');
  } finally {
    await host.close();
    await guest.close();
    await forwarder.stop();
  }
});

// The `guest` page types `key` (seat 2's `code`) until it is final in the room, in the
// `host`'s recording: a program that has just come back types nothing until it has played the
// room's log through, and a page shows "running" at the colour screen too, where a guest's key
// does nothing.
async function typedBy(guest, host, key, code) {
  // Run in the page: how many lines `MS CODE` the room's recording so far has.
  const count = (wanted) => OrvanRecording.last().split('\n')
      .filter((line) => /^\d+ \d+$/.test(line) && line.endsWith(` ${wanted}`)).length;
  const before = await host.evaluate(count, code);
  for (let tries = 1; ; ++tries) {
    await press(guest, [key]);
    try {
      await waitFor(host, `the guest's ${key} final at the host`, ([wanted, had]) =>
        OrvanRecording.last().split('\n')
            .filter((line) => /^\d+ \d+$/.test(line) && line.endsWith(` ${wanted}`)).length > had,
                    [code, before], 3000);
      return;
    } catch (notThere) {
      if (tries === 10) throw notThere;
    }
  }
}

// The guest's page, once it shows its seat again in a running game.
async function backInSeat(guest, code) {
  await waitFor(guest, 'the seat back', (place) =>
    document.getElementById('message').textContent.startsWith(place) &&
        document.getElementById('screen').dataset.state === 'running', `hrac 2, mistnost ${code}`);
}

// Plays a room of a host page and a guest page to its end once `comeBack` has replaced the
// guest's program `times` times mid-game (a key typed and sent before each, and more keys
// after), and checks that both end as the room's recording replayed offline, with every key of
// the guest's in it.
async function guestComesBack(times, comeBack) {
  const port = await freePort();
  const forwarder = await startForwarder(port, new URL(shared.url).port);
  let {host, guest} = await roomPages(port);
  try {
    await startGame(host, guest);
    const code = /\?room=([A-Z0-9]{6})&/.exec(await host.evaluate(() => OrvanRoom.invite()))[1];
    // Right, down, left: player 2 starts heading left, at y 128, with room below.
    const keys = [['KeyD', 100], ['KeyX', 120], ['KeyA', 97]];
    for (const [i, [key, keyCode]] of keys.entries()) {
      // In the room before the guest goes: a key still on its way through the forwarder when
      // the next program takes the seat is lost with the old connection, for every machine.
      await typedBy(guest, host, key, keyCode);
      if (i >= times) continue;
      guest = await comeBack(guest, port, code);
      await backInSeat(guest, code);
    }
    await Promise.all([waitForState(host, 'waiting'), waitForState(guest, 'waiting')]);
    await quitFromResult(host, Wait);
    await Promise.all([host, guest].map((page) => waitForState(page, 'ended')));

    const recording = await assertEndsAsRecording(host, 'the host');
    assert.equal(await assertEndsAsRecording(guest, 'the guest'), recording);
    // D, X and A of seat 2's block, in that order (a key typed again, where the first press
    // was slow to arrive, may stand twice).
    const typed = [...new Set(seat2Keys(recording).map((line) => Number(line.split(' ')[1])))];
    assert.deepEqual(typed, keys.map(([, keyCode]) => keyCode), `the guest steered on: ${recording}`);
  } finally {
    await host.close();
    await guest.close();
    await forwarder.stop();
  }
}

const reload = async (guest) => {
  await guest.reload();
  return guest;
};

test('a guest page reloaded mid-game takes its seat back and steers its worm on; every screen ' +
     'ends as the room\'s recording replayed offline', {timeout: 180000},
     () => guestComesBack(1, reload));

test('a guest page reloaded twice, the second time at once after it came back, keeps every key ' +
     'of its earlier programs; every screen ends as the room\'s recording replayed offline',
     {timeout: 180000}, () => guestComesBack(2, reload));

test('a guest whose tab is closed mid-game and the invite opened again in a new tab (its seat\'s ' +
     'token gone with the tab) gets its seat and worm back; every screen ends as the room\'s ' +
     'recording replayed offline', {timeout: 180000}, () => guestComesBack(2, async (guest, port, code) => {
  await guest.close();
  const again = await openPage(shared.chromium.browser, `http://127.0.0.1:${port}/`);
  await waitForState(again, 'waiting');
  await again.evaluateOnNewDocument(watchPage);
  await again.goto(`http://127.0.0.1:${port}/?room=${code}`);
  return again;
}));
