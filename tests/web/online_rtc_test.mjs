// Pages in one room reach each other over a WebRTC data channel: two pages and an orvan-headless
// guest play a three-player game, the pages' channel open all along, and every screen ends
// alike, at the same clock, as the offline headless replay of the room's recording does. Then
// a channel closed in the game: it is made again, the relay carrying the game meanwhile, and
// everything ends alike. Then a page that cannot make a connection: the other's channel gives
// up after its tries, the room plays over the relay and ends alike too.
//
// Chromium's WebRTC would gather candidates on the machine's real interface, so the file runs
// itself again inside a network namespace of its own with only `lo` (needs root and `ip netns`),
// with its server, browser and headless guest; there Chromium offers loopback candidates only
// with --allow-loopback-in-peer-connection and a microphone granted (fake devices). Firefox
// cannot be given the same: skipped, as without namespaces.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import {
  canvasData, canvasRgb, compareRgb, decodePng, exited, firefoxLacks, firstLine, headlessExe,
  launchBrowser, namespacesMissing, openPage, quitFromResult, replayHeadless, siteDir,
} from './page_driver.mjs';

const serverExe = resolve(process.env.ORVAN_SERVER ?? 'build/server/orvan-server');
const Wait = 30000;  // the longest any one state may take to come, on a loaded machine
// How long a channel that never opens takes to be given up: its first try and three more, each
// 5 s, after pauses of 0.5, 1 and 2 s.
const GiveUpMs = 4 * 5000 + 500 + 1000 + 2000;
const InNamespace = process.env.ORVAN_RTC_NETNS;

// Why this machine cannot run the file inside a namespace; false when it can.
function cannot() {
  const firefox = firefoxLacks('no loopback data channels for a page without real interfaces');
  if (firefox) return firefox;
  if (InNamespace) return false;
  return namespacesMissing();
}
const skip = cannot();


if (!InNamespace) {
  // Outside: this file once more, in a namespace made for it and deleted after it.
  test('pages in one room over a data channel, inside a network namespace of their own',
       {skip, timeout: 330000}, async () => {
    const namespace = `orvrtc${process.pid}`;
    execFileSync('ip', ['netns', 'add', namespace]);
    try {
      execFileSync('ip', ['-n', namespace, 'link', 'set', 'lo', 'up']);
      // A test run of its own, not a part of this one's (which would skip it).
      const env = {...process.env, ORVAN_RTC_NETNS: namespace};
      delete env.NODE_TEST_CONTEXT;
      const inner = spawn('ip', ['netns', 'exec', namespace, process.execPath, '--test',
                                 fileURLToPath(import.meta.url)],
                          {env, stdio: ['ignore', 'pipe', 'inherit']});
      const {code, output} = await exited(inner, 320000);
      // Its cases' verdicts and channel counts, in this run's log.
      const verdicts = output.split('\n').filter((line) => /^(not )?ok|^# (pass|fail)|: \{/.test(line.trim()));
      process.stderr.write(verdicts.join('\n') + '\n');
      assert.equal(code, 0, output);
      assert.match(output, /^# pass 4$/m, output);
    } finally {
      execFileSync('ip', ['netns', 'del', namespace]);
    }
  });
} else {
  const shared = {server: null, url: '', chromium: null, dir: ''};

  before(async () => {
    shared.dir = mkdtempSync(join(tmpdir(), 'orvan-rtc-'));
    shared.server = spawn(serverExe, ['--port', '0', '--site', siteDir],
                          {stdio: ['ignore', 'pipe', 'inherit']});
    shared.url = await firstLine(shared.server, Wait);
    shared.chromium = await launchBrowser({webrtc: true, args: [
      '--allow-loopback-in-peer-connection', '--use-fake-ui-for-media-stream',
      '--use-fake-device-for-media-stream',
    ]});
  });

  after(async () => {
    await shared.chromium?.close();
    shared.server?.kill();
    rmSync(shared.dir, {recursive: true, force: true});
  });

  // A page whose WebRTC offers loopback candidates: its microphone granted first.
  async function roomPage(url, {noConnections = false} = {}) {
    const page = await shared.chromium.browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    if (noConnections) await page.evaluateOnNewDocument(() => { delete window.RTCPeerConnection; });
    const origin = new URL(url).origin;
    await page.goto(`${origin}/`);
    await page.evaluate(async () => { window.microphone = await navigator.mediaDevices.getUserMedia({audio: true}); });
    if (url !== `${origin}/`) await page.goto(url);
    page.errors = errors;
    return page;
  }

  const lineOf = (page) => page.evaluate(() => document.getElementById('message').textContent);
  const channelsOf = (page) => page.evaluate(() => {
    const {channels, channelsFailed} = document.getElementById('screen').dataset;
    return {channels, channelsFailed, ...OrvanRtc.counts()};
  });

  async function waitFor(page, what, test, arg, timeout = Wait) {
    try {
      await page.waitForFunction(test, {timeout, polling: 50}, arg);
    } catch (failed) {
      throw new Error(`${what}: ${JSON.stringify({...await canvasData(page),
                                                  ...await channelsOf(page)})}`, {cause: failed});
    }
  }
  const waitForState = (page, state) => waitFor(
      page, `state ${state}`, (wanted) => document.getElementById('screen').dataset.state === wanted,
      state);
  const waitForChannels = (page, open, failed) => waitFor(
      page, `${open} channels open, ${failed} failed`, ([wantedOpen, wantedFailed]) => {
        const {channels, channelsFailed} = document.getElementById('screen').dataset;
        return channels === wantedOpen && channelsFailed === wantedFailed;
      }, [String(open), String(failed)], failed > 0 ? Wait + GiveUpMs : Wait);

  async function press(page, keys) {
    await page.bringToFront();
    for (const key of keys) await page.keyboard.press(key);
  }

  function assertSameScreen(actual, expected, what) {
    const {differing, first} = compareRgb(actual, expected, 640);
    assert.equal(differing, 0, `${what}: ${differing} pixels differ, the first at ` +
                 JSON.stringify(first));
  }

  // A host page, a guest page and (unless `alone`) a headless guest play a fast game to its
  // result and quit; every screen ends alike, at one clock, and as the room's recording replayed
  // offline. `open`: the channels each page has open once the guest is in, `failed` those given
  // up. `midGame(host, guest)`, once the game runs, may do more; what it returns is in the
  // result's `midGame`.
  async function playRoom(name, {noConnections = false, alone = false, open, failed, midGame}) {
    const host = await roomPage(shared.url, {noConnections});
    await waitForState(host, 'waiting');
    await press(host, ['!']);
    await host.waitForFunction(() => OrvanRoom.invite() !== '', {timeout: Wait, polling: 50});
    const invite = await host.evaluate(() => OrvanRoom.invite());
    const guest = await roomPage(invite);
    await waitFor(guest, 'seat 2', () => /^hrac 2,/.test(
        document.getElementById('message').textContent));

    let headless = null;
    let headlessEnd = null;
    const png = join(shared.dir, `${name}.png`);
    if (!alone) {
      // Seat 3 turns now and then for as long as a short game lasts.
      const script = [];
      for (let ms = 500; ms < 30000; ms += 150) script.push(`${ms} ${[105, 106, 108, 109][script.length % 4]}`);
      const keys = join(shared.dir, `${name}.keys`);
      writeFileSync(keys, script.join('\n') + '\n');
      headless = spawn(headlessExe, ['--join', invite, '--png', png, keys],
                       {stdio: ['ignore', 'pipe', 'inherit']});
      headlessEnd = exited(headless, 150000);
    }
    try {
      await waitForChannels(guest, open, failed);
      if (!noConnections) await waitForChannels(host, open, failed);
      if (alone) {
        // In the menu a member sends progress a tick too: past the server's 3 s silence limit
        // over the channel alone, at 33 a second, the relay hearing from each once a second.
        for (const page of [host, guest]) {
          await waitFor(page, 'progress over the channel alone',
                        () => OrvanRtc.counts().channelsOnly > 120);
        }
      }
      const fast = ['NumpadMultiply', 'NumpadMultiply', 'NumpadMultiply', 'NumpadMultiply',
                    'NumpadMultiply', 'NumpadMultiply'];
      await press(host, [...(alone ? ['NumpadAdd'] : ['NumpadAdd', 'NumpadAdd', ...fast]),
                         'KeyS', ' ']);
      await waitForState(host, 'running');
      const duringGame = midGame?.(host, guest);
      if (!alone) {
        await press(guest, ['KeyW', 'KeyA']);
        await press(host, ['Numpad8', 'Numpad4']);
        await press(guest, ['KeyX']);
      }
      const midGameSeen = await duringGame;
      await Promise.all([waitForState(host, 'waiting'), waitForState(guest, 'waiting')]);
      // The room still open: its channels as they are in the game, and nobody dropped.
      const inGame = {host: await channelsOf(host), guest: await channelsOf(guest)};
      if (midGame) inGame.midGame = midGameSeen;
      for (const page of [host, guest]) assert.doesNotMatch(await lineOf(page), /odpojen/, name);
      const result = await canvasRgb(host);
      assertSameScreen(await canvasRgb(guest), result, `${name}: the guest page's result`);
      await quitFromResult(host, Wait);
      await Promise.all([waitForState(host, 'ended'), waitForState(guest, 'ended')]);
      const recording = await guest.evaluate(() => UTF8ToString(_OrvanRecordingText()));
      assert.equal(await host.evaluate(() => UTF8ToString(_OrvanRecordingText())), recording);
      const replayed = replayHeadless(headlessExe, recording);
      const clockMs = /^(\d+) end$/m.exec(recording)?.[1];
      assert.ok(clockMs, `${name}: the recording's end: ${recording}`);
      if (headless) {
        const {code, output} = await headlessEnd;
        assert.equal(code, 0, output);
        assert.match(output, new RegExp(`ended: exit 0 at ${clockMs} ms\\s*$`), name);
        assertSameScreen(decodePng(readFileSync(png)).rgb, replayed.screen.rgb,
                         `${name}: the headless guest's end`);
      }
      for (const [who, page] of [['host', host], ['guest', guest]]) {
        const state = await canvasData(page);
        assert.equal(state.exitCode, '0', `${name}: ${who}`);
        assert.equal(state.clockMs, clockMs, `${name}: the ${who} ends at the recording's end`);
        assertSameScreen(await canvasRgb(page), replayed.screen.rgb,
                         `${name}: the ${who} page's end, as the recording replayed offline`);
        assert.deepEqual(page.errors, [], `${name}: ${who}`);
        inGame[who].received = (await channelsOf(page)).received;  // to the end
      }
      console.log(`${name}: ${JSON.stringify(inGame)}`);
      return inGame;
    } finally {
      headless?.kill();
      await host.close();
      await guest.close();
    }
  }

  test('two pages over their data channel and a headless guest over the relay play one game ' +
       'that ends alike everywhere', {timeout: 120000}, async () => {
    const counts = await playRoom('channel', {open: 1, failed: 0});
    for (const [who, seen] of Object.entries(counts)) {
      assert.equal(seen.channels, '1', `${who}: the channel stayed open to the result`);
      // A message a tick from the other page, for as long as the game lasted (how long a worm
      // lives is the links' doing): a third of a second's worth at the least.
      assert.ok(seen.received >= 10, `${who}: messages came over the channel: ${seen.received}`);
    }
  });

  test('two pages alone move their progress over the channel, and the relay still hears from ' +
       'each at least once a second', {timeout: 120000}, async () => {
    const counts = await playRoom('alone', {alone: true, open: 1, failed: 0});
    for (const [who, seen] of Object.entries(counts)) {
      assert.equal(seen.channels, '1', `${who}: the channel stayed open to the result`);
      assert.ok(seen.channelsOnly > 120, `${who}: sent over the channel alone: ${seen.channelsOnly}`);
    }
  });

  test('a channel closed in the game is made again: the relay carries the game meanwhile, the ' +
       'new channel carries messages, and the game ends alike everywhere', {timeout: 120000},
       async () => {
    const counts = await playRoom('reopened', {open: 1, failed: 0, midGame: async (host, guest) => {
      // Channels opened so far on each page, then the host's closed under it.
      const pages = {guest, host};
      const before = {guest: (await channelsOf(guest)).opened};
      before.host = await host.evaluate(() => {
        const {opened} = OrvanRtc.counts();
        OrvanRtc.closeChannels();
        return opened;
      });
      const reopened = {};
      for (const [who, page] of Object.entries(pages)) {
        await waitFor(page, 'the channel open again', (opened) => {
          return OrvanRtc.counts().opened > opened &&
                 document.getElementById('screen').dataset.channels === '1';
        }, before[who]);
        reopened[who] = (await channelsOf(page)).received;
      }
      // A third of a second's messages over the new channel (the other page sends one a tick,
      // in the game and on its result alike).
      for (const [who, page] of Object.entries(pages)) {
        await waitFor(page, 'messages over the new channel',
                      (received) => OrvanRtc.counts().received >= received + 10, reopened[who]);
      }
      return {before, reopened};
    }});
    for (const who of ['host', 'guest']) {
      assert.equal(counts[who].channels, '1', `${who}: the channel open again to the result`);
      assert.equal(counts[who].opened, counts.midGame.before[who] + 1,
                   `${who}: opened once more, after the close`);
      assert.ok(counts[who].received >= counts.midGame.reopened[who] + 10,
                `${who}: messages over the new channel: ${JSON.stringify(counts)}`);
    }
  });

  test('a page that cannot connect leaves the other\'s channel to give up after its tries; the ' +
       'game, over the relay, ends alike everywhere', {timeout: 120000 + GiveUpMs}, async () => {
    const counts = await playRoom('relay', {noConnections: true, open: 0, failed: 1});
    assert.equal(counts.guest.channelsFailed, '1', 'the guest\'s channel was given up');
    assert.equal(counts.guest.received, 0);
    assert.equal(counts.host.received, 0);
  });
}
