// A guest on a phone in a room on orvan-server, beside a host page: who is in the room shows
// after the room's line under the screen (never on it), an arrival is said; the guest's touch
// controls show only what a guest can do, and a guest's key in a wait says once that the host
// goes on there. The room's recording can be had during the room and after it, until the
// player plays a game of the page's own. Many same-heading taps on the guest's pad all reach
// the recording. The server is ORVAN_SERVER.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {resolve} from 'node:path';
import {after, before, test} from 'node:test';

import {
  canvasRgb, compareRgb, firstLine, headlessExe, launchBrowser, openPage, quitFromResult,
  replayHeadless, settle, siteDir,
} from './page_driver.mjs';

const serverExe = resolve(process.env.ORVAN_SERVER ?? 'build/server/orvan-server');
const Wait = 30000;  // the longest any one state may take to come, on a loaded machine
// The online core's line for a guest's key in a wait (online_game.cpp).
const HostChooses = 'Tady voli hostitel: hra pokracuje jeho klavesou.';
const HostLeft = 'Hostitel odesel: hra skoncila.';
// A seed whose player 2 starts at x 487 heading left: a zigzag of taps to the left has the room.
const Seed = 4;
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

const shared = {server: null, url: '', chromium: null};

before(async () => {
  shared.server = spawn(serverExe, ['--port', '0', '--site', siteDir],
                        {stdio: ['ignore', 'pipe', 'inherit']});
  shared.url = await firstLine(shared.server, Wait);
  shared.chromium = await launchBrowser({touch: true});
});

after(async () => {
  await shared.chromium?.close();
  shared.server?.kill();
});

// Polled on a timer: a page behind another draws no animation frames, but its game goes on.
async function waitFor(page, what, condition, arg) {
  try {
    await page.waitForFunction(condition, {timeout: Wait, polling: 50}, arg);
  } catch (failed) {
    const seen = await page.evaluate(() => ({
      state: document.getElementById('screen').dataset.state,
      line: document.getElementById('message').textContent,
      members: document.getElementById('message').dataset.members}));
    throw new Error(`${what}: ${JSON.stringify(seen)}`, {cause: failed});
  }
}

const waitForState = (page, state) => waitFor(
    page, `state ${state}`, (wanted) => document.getElementById('screen').dataset.state === wanted,
    state);
const lineSays = (page, said) => waitFor(page, `the line ${said}`, (wanted) => {
  const text = document.getElementById('message').textContent;
  return text === wanted || text.endsWith(` - ${wanted}`);
}, said);
const membersAre = (page, members) => waitFor(
    page, `members ${members}`,
    (wanted) => document.getElementById('message').dataset.members === wanted, members);
const recordingOf = (page) => page.evaluate(() => OrvanRecording.last());

async function press(page, keys) {
  await page.bringToFront();
  for (const key of keys) await page.keyboard.press(key);
}

async function centreOf(page, selector) {
  return page.$eval(selector, (element) => {
    const rect = element.getBoundingClientRect();
    return {x: rect.left + rect.width / 2, y: rect.top + rect.height / 2};
  });
}

async function tap(page, selector) {
  await page.bringToFront();
  const {x, y} = await centreOf(page, selector);
  await page.touchscreen.tap(x, y);
}

// The menu's touch keys a player sees now.
const menuKeysShown = (page) => page.$$eval('#touch .menu button', (buttons) => buttons
    .filter((button) => button.checkVisibility({visibilityProperty: true}))
    .map((button) => button.dataset.key));

// A host page in a room of its own, and a phone guest page by its invite, each at its menu.
async function hostAndPhoneGuest() {
  const host = await openPage(shared.chromium.browser, `${shared.url}?seed=${Seed}`);
  await waitForState(host, 'waiting');
  await press(host, ['!']);
  await waitFor(host, 'an invite', () => OrvanRoom.invite() !== '');
  const invite = await host.evaluate(() => OrvanRoom.invite());
  const code = /\?room=([A-Z0-9]{6})&/.exec(invite)[1];
  const guest = await shared.chromium.browser.newPage();
  guest.errors = [];
  guest.on('pageerror', (error) => guest.errors.push(error.message));
  await guest.evaluateOnNewDocument(() => { delete window.RTCPeerConnection; });
  await guest.emulate({viewport: phone, userAgent: await shared.chromium.browser.userAgent()});
  await guest.goto(invite);
  await waitFor(guest, 'the guest\'s seat', (place) =>
    document.getElementById('message').textContent.startsWith(place), `hrac 2, mistnost ${code}`);
  await guest.waitForFunction(() => OrvanTouch.shown());
  await settle(guest);
  return {host, guest, code};
}

// A recording's key codes of the lines `MS KEY`.
const keysOf = (recording) => recording.split('\n').filter((line) => /^\d+ \d+$/.test(line))
    .map((line) => Number(line.split(' ')[1]));

test('the room\'s members show after its line and an arrival is said; a phone guest\'s touch ' +
     'keys are a guest\'s, its key in a wait says the host goes on; the room\'s recording is ' +
     'there during and after the room, until a game of the page\'s own', {timeout: 180000},
     async () => {
  const {host, guest} = await hostAndPhoneGuest();
  try {
    await membersAre(host, 'hraci 1 2');
    await lineSays(host, 'Hrac 2 pripojen.');
    await membersAre(guest, 'hraci 1 2');
    // Under the screen, never on it.
    const [screen, line] = await Promise.all(['#screen', '#message'].map((selector) =>
      guest.$eval(selector, (element) => element.getBoundingClientRect().toJSON())));
    assert.ok(line.top >= screen.bottom - 0.5, `the line ${JSON.stringify({screen, line})}`);

    // In the menu a guest has Esc and Enter; Enter says the host chooses, once, and does nothing.
    await waitForState(guest, 'waiting');
    assert.deepEqual(await menuKeysShown(guest), ['Escape', 'Enter']);
    await tap(guest, '#touch button[data-key="Enter"]');
    await lineSays(guest, HostChooses);

    // Two players at the default speed, started by the host.
    await press(host, ['NumpadAdd', 'KeyS', ' ']);
    await Promise.all([waitForState(host, 'running'), waitForState(guest, 'running')]);
    await tap(guest, '#touch .pad[data-player="1"] span[data-key="Numpad8"]');
    // During the room: its keys so far, which replay offline.
    await waitFor(guest, 'the room\'s recording so far', () => / 119$/m.test(OrvanRecording.last()));
    const during = await recordingOf(guest);
    assert.deepEqual(keysOf(during).slice(0, 2), [43, 115], during);
    assert.match(replayHeadless(headlessExe, during).lastLine, /^ended|^stopped|waiting/);

    await Promise.all([waitForState(host, 'waiting'), waitForState(guest, 'waiting')]);
    assert.deepEqual(await menuKeysShown(guest), ['Escape', 'Enter'], 'at the result');
    await tap(guest, '#touch button[data-key="Enter"]');
    await lineSays(guest, HostChooses);
    await quitFromResult(host, Wait);
    await Promise.all([waitForState(host, 'ended'), waitForState(guest, 'ended')]);
    const room = await recordingOf(host);
    assert.equal(await recordingOf(guest), room);
    // The host's keys alone outside play, its Enter at the result the one Enter; the guest's
    // screen is the room's recording replayed offline.
    assert.deepEqual(keysOf(room).filter((key) => key === 13), [13], room);
    const offline = replayHeadless(headlessExe, room).screen.rgb;
    assert.equal(compareRgb(await canvasRgb(guest), offline, 640).differing, 0, 'the guest\'s end');
    assert.equal(await guest.evaluate(() => document.getElementById('message').dataset.members),
                 undefined, 'no members once out of the room');

    // After the room: a key starts the program again, keys in its menu; the room's recording
    // stays until a game is played.
    await press(guest, ['KeyX']);
    await waitForState(guest, 'waiting');
    await press(guest, ['NumpadAdd']);
    await waitForState(guest, 'waiting');
    assert.equal(await recordingOf(guest), room, 'the menu alone keeps the room\'s recording');
    await press(guest, ['KeyS', ' ']);
    await waitFor(guest, 'the page\'s own game\'s recording', (kept) => {
      const now = OrvanRecording.last();
      return now !== kept && / 115$/m.test(now);
    }, room);
    assert.deepEqual([...guest.errors, ...host.errors], []);
  } finally {
    await host.close();
    await guest.close();
  }
});

// Seat 2's steering keys (its block W A X D, as the room turns any block's into the seat's).
const Seat2Heading = {Numpad4: 97, Numpad8: 119, Numpad2: 120};

test('every one of many same-heading taps on a phone guest\'s pad, four at a time, reaches the ' +
     'room\'s recording; the host gone, the guest keeps why and the recording over a restart',
     {timeout: 180000}, async () => {
  const {host, guest} = await hostAndPhoneGuest();
  try {
    // Two players, 10 steps slower than the menu's speed: a worm zigzagging left lives long.
    await press(host, ['NumpadAdd', ...Array(10).fill('NumpadDivide'), 'KeyS', ' ']);
    await Promise.all([waitForState(host, 'running'), waitForState(guest, 'running')]);
    const tapped = [];
    for (const code of ['Numpad8', 'Numpad4', 'Numpad2', 'Numpad4'].flatMap((c) => [c, c, c])) {
      // Each group of four a little apart, so that the worm runs on between them.
      await new Promise((done) => setTimeout(done, 120));
      assert.equal(await guest.evaluate(() => document.getElementById('screen').dataset.state),
                   'running', 'the game still runs');
      for (let i = 0; i < 4; ++i) {
        await tap(guest, `#touch .pad[data-player="1"] span[data-key="${code}"]`);
        tapped.push(Seat2Heading[code]);
      }
    }
    // Every tap on its way has reached the host's game before its Esc: a key that came after
    // it would come in a wait, where a guest's key does nothing.
    const steering = (keys) => keys.filter((key) => [119, 97, 120, 100].includes(key));
    for (const deadline = Date.now() + 60000;
         steering(keysOf(await recordingOf(host))).length < tapped.length;) {
      assert.ok(Date.now() < deadline, 'the taps never all reached the host\'s recording');
      await new Promise((done) => setTimeout(done, 100));
    }
    // The host ends the game and leaves: the guest's room has ended at that wait.
    await press(host, ['Escape']);
    await Promise.all([waitForState(host, 'waiting'), waitForState(guest, 'waiting')]);
    const hostKeys = keysOf(await recordingOf(host));
    assert.deepEqual(host.errors, []);
    await host.close();
    await waitForState(guest, 'ended');
    await lineSays(guest, HostLeft);
    const recording = await recordingOf(guest);
    assert.deepEqual(keysOf(recording), hostKeys);
    assert.deepEqual(steering(keysOf(recording)), tapped, recording);

    // The key that starts the program again keeps why the room ended, and its recording; the
    // next key is the new run's.
    await press(guest, ['KeyX']);
    await waitForState(guest, 'waiting');
    assert.equal(await guest.$eval('#message', (message) => message.textContent), HostLeft);
    assert.equal(await recordingOf(guest), recording);
    await press(guest, ['NumpadAdd']);
    await waitFor(guest, 'the line put away', (said) =>
      document.getElementById('message').textContent !== said, HostLeft);
    assert.deepEqual(guest.errors, []);
  } finally {
    if (!host.isClosed()) await host.close();
    await guest.close();
  }
});
