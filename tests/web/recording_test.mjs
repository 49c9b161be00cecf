// Recordings in the page, in a headless browser against the headless runner: a game played in
// the page and downloaded replays headless to the same screen; a recording the window made,
// opened in the page from a file, a drop or a link, replays to the runner's screen at every
// speed, held still and started again; hostile recordings and links are refused in one line
// and nothing runs.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';
import {gzipSync} from 'node:zlib';

import {
  canvasData, canvasRgb, compareRgb, copiedByHand, headlessExe, openPage, replayHeadless,
  runHeadless, settle, siteAndBrowser, waitForState,
} from './page_driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// Made by the window's --record: two players, steered, until the result (the window then
// closed). Its version line, which a recording of version 1 may leave out, is left out.
const windowRecordingPath = join(here, 'window_recording.txt');
const windowRecording = readFileSync(windowRecordingPath);

const shared = siteAndBrowser({downloads: true});

async function assertReplayedAsHeadless(page, recording, what) {
  const expected = replayHeadless(headlessExe, recording);
  const {differing, first} = compareRgb(await canvasRgb(page), expected.screen.rgb, 640);
  assert.equal(differing, 0, `${what}: ${differing} pixels differ, first at ${JSON.stringify(first)}`);
  return expected;
}

// Drops a file of `text` named `name` on the page, as a player drops one from a file manager.
async function dropFile(page, name, text) {
  await page.evaluate((content, named) => {
    const carried = new DataTransfer();
    carried.items.add(new File([content], named, {type: 'text/plain'}));
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: carried, bubbles: true}));
  }, text.toString('utf8'), name);
}

const mode = (page) => page.evaluate(() => document.getElementById('screen').dataset.mode);
const toBase64Url = (bytes) => Buffer.from(bytes).toString('base64url');

test('a game played in the page shared.downloads as a recording that replays headless to the same screen', async () => {
  const page = await openPage(shared.chromium.browser, `${shared.site.url}?seed=21`);
  await page.setViewport({width: 1920, height: 1080});  // the help, and its buttons, beside
  await waitForState(page, 'waiting');
  await page.keyboard.press('NumpadAdd');  // two players
  await page.keyboard.press('KeyS');
  await waitForState(page, 'waiting');
  await page.keyboard.press(' ');
  // Steering at whatever moments the browser types them: the recording has them as they came.
  for (const key of ['Numpad8', 'KeyW', 'Numpad6', 'KeyD', 'NumpadAdd', 'KeyT', 'Numpad2']) {
    await new Promise((done) => setTimeout(done, 150));
    await page.keyboard.press(key);
  }
  await waitForState(page, 'waiting', 60000);  // the result waits for Enter

  await page.click('#download-recording');
  const played = await shared.downloads.next();
  assert.match(played.name, /^orvan-\d{8}-\d{6}\.txt$/);
  const text = played.bytes.toString('utf8');
  assert.match(text, /^# Kolvar Orvan recording/);
  assert.match(text, /\nseed 21\n/);
  const result = await assertReplayedAsHeadless(page, played.bytes, 'result of the game');
  assert.match(result.lastLine, /^stopped: waiting for a key/);

  // Enter, then Q: the recording ends where the program did.
  await page.keyboard.press('Enter');
  await waitForState(page, 'waiting');
  await page.keyboard.press('KeyQ');
  await waitForState(page, 'ended');
  await page.click('#download-recording');
  const ended = await shared.downloads.next();
  assert.match(ended.bytes.toString('utf8'), /\n\d+ end\n$/);
  const replayed = await assertReplayedAsHeadless(page, ended.bytes, 'screen at the end');
  assert.match(replayed.lastLine, /^ended: exit 0 at /);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Opens the page's menu and the recording in it as the page's file picker does.
async function openRecordingFile(page, path) {
  const [chooser] = await Promise.all([
    page.waitForFileChooser(),
    page.evaluate(() => document.getElementById('open-recording').click()),
  ]);
  await chooser.accept([path]);
}

// What the replay bar shows: its first button's label and the speed button pressed.
const barShows = (page) => page.evaluate(() => ({
  pause: document.querySelector('#replay-bar button').textContent,
  speed: [...document.querySelectorAll('#replay-bar button[aria-pressed=true]')]
             .map((pressed) => pressed.textContent).filter((label) => /x$/.test(label)).join(),
}));

test('a recording of the window opened in the page replays as headless, at 1x, 2x and 4x, held still and again', async () => {
  const page = await openPage(shared.chromium.browser, `${shared.site.url}?seed=3`);
  await waitForState(page, 'waiting');
  await openRecordingFile(page, windowRecordingPath);
  await waitForState(page, 'replayed', 60000);
  assert.equal(await mode(page), 'replay');
  await assertReplayedAsHeadless(page, windowRecording, 'replay at 1x');
  assert.match((await canvasData(page)).message, /Replay over/);

  for (const speed of ['Digit2', 'Digit4']) {
    await page.keyboard.press('KeyR');  // again from the start
    await waitForState(page, 'running');
    await page.keyboard.press(speed);
    assert.deepEqual(await barShows(page), {pause: 'Pause', speed: `${speed.slice(-1)}x`});
    await waitForState(page, 'replayed', 60000);
    await assertReplayedAsHeadless(page, windowRecording, `replay after ${speed}`);
  }

  // Held still, the replay's clock stands; let go, it plays to the same end.
  await page.keyboard.press('KeyR');
  await waitForState(page, 'running');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => document.getElementById('screen').dataset.paused === 'true');
  assert.deepEqual(await barShows(page), {pause: 'Resume', speed: '1x'});
  const held = await page.evaluate(() => OrvanPage.stats().clockMs);
  await new Promise((done) => setTimeout(done, 400));
  assert.equal(await page.evaluate(() => OrvanPage.stats().clockMs), held);
  await page.keyboard.press(' ');
  await waitForState(page, 'replayed', 60000);
  await assertReplayedAsHeadless(page, windowRecording, 'replay held and let go');

  // A key after the replay: the player's own game, from a fresh menu.
  await page.keyboard.press('KeyX');
  await waitForState(page, 'waiting');
  assert.equal(await mode(page), 'live');
  const menu = runHeadless(headlessExe, 3, '');
  assert.equal(compareRgb(await canvasRgb(page), menu.screen.rgb, 640).differing, 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a recording dropped on the page, or carried by a link, replays as headless', async () => {
  const page = await openPage(shared.chromium.browser, `${shared.site.url}?seed=3`);
  await waitForState(page, 'waiting');
  await dropFile(page, 'game.txt', windowRecording);
  await waitForState(page, 'replayed', 60000);
  await assertReplayedAsHeadless(page, windowRecording, 'dropped recording');
  await page.close();

  // The link's fragment made here with zlib's gzip; the page unpacks it with the browser's.
  const link = `${shared.site.url}#recording=${toBase64Url(gzipSync(windowRecording))}`;
  const opened = await openPage(shared.chromium.browser, link);
  await waitForState(opened, 'replayed', 60000);
  await assertReplayedAsHeadless(opened, windowRecording, 'recording from a link');

  // The page's own link to its last game opens into that game's replay.
  await opened.keyboard.press('KeyX');
  await waitForState(opened, 'waiting');
  await opened.keyboard.press('KeyS');
  await waitForState(opened, 'waiting');
  await opened.keyboard.press('Escape');  // back to the menu
  await waitForState(opened, 'waiting');
  // As on a LAN address, which is no secure context: no Clipboard API.
  const address = await opened.evaluate(() => {
    Object.defineProperty(navigator, 'clipboard', {get: () => undefined});
    return window.location.href;
  });
  await opened.keyboard.press('?');  // the help, over the screen
  await opened.click('#link-recording');
  const ownLink = await copiedByHand(opened);
  assert.ok(ownLink.startsWith(`${shared.site.url}#recording=`) && ownLink !== address, ownLink);
  assert.equal(await opened.evaluate(() => window.location.href), address,
               'copying the link changed the address');
  await opened.evaluate(() => document.getElementById('download-recording').click());
  const own = await shared.downloads.next();
  const again = await openPage(shared.chromium.browser, ownLink);
  await waitForState(again, 'replayed', 60000);
  await assertReplayedAsHeadless(again, own.bytes, 'the page\'s own link');
  assert.deepEqual(opened.errors, []);
  assert.deepEqual(again.errors, []);
  await opened.close();
  await again.close();
});

// The runner's refusal of a recording: its one line, after the file's name.
function runnerRefusal(text) {
  const dir = mkdtempSync(join(tmpdir(), 'orvan-hostile-'));
  try {
    const file = join(dir, 'hostile.txt');
    writeFileSync(file, text);
    execFileSync(headlessExe, [file], {stdio: 'pipe'});
  } catch (failed) {
    const line = failed.stderr.toString('utf8').split('\n')[0];
    return line.slice(line.indexOf("': ") + 3);
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
  throw new Error('the runner took a hostile recording');
}

const escaped = (text) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);

// Each is refused with the fault in one line (the runner's own where the runner refuses it),
// and the menu waits on as before.
const hostileRecordings = [
  {name: 'no recording at all', text: 'hello there\n', fault: /^recording line 1: 'hello' is not a time/},
  {name: 'binary bytes', text: '\u0000\u0001\u0002\n', fault: /^recording line 1: /},
  {name: 'empty', text: '', fault: /^empty/},
  {name: 'a key before its time', text: '# Kolvar Orvan recording\nseed 5\nsize 640x480\n9 115\n3 32\n'},
  {name: 'a line of 5000 digits', text: `# Kolvar Orvan recording\nseed 5\n${'1'.repeat(5000)}\n`},
  {name: 'a seed out of range', text: '# Kolvar Orvan recording\nseed 4294967296\n0 32\n'},
  {name: 'another version', text: '# Kolvar Orvan recording\nversion 2\nseed 5\n0 32\n'},
  {name: 'no seed', text: '# Kolvar Orvan recording\nsize 640x480\n0 115\n1 32\n'},
  {name: 'another screen size', text: '# Kolvar Orvan recording\nseed 5\nsize 800x600\n0 115\n',
   fault: /size line says 800x600, the page's screen is 640x480$/},
];

const hostileLinks = [
  {name: 'not base64url', fragment: '#recording=@@@***', fault: /base64url/},
  {name: 'not gzip', fragment: `#recording=${toBase64Url(Buffer.from('hello'))}`,
   fault: /does not unpack/},
  {name: 'unpacks to more than the bound',
   fragment: `#recording=${toBase64Url(gzipSync(Buffer.alloc(8 << 20, '0 32\n')))}`,
   fault: /longer than \d+ bytes/},
  {name: 'a refused recording inside',
   fragment: `#recording=${toBase64Url(gzipSync('# Kolvar Orvan recording\nseed x\n'))}`,
   fault: escaped(runnerRefusal('# Kolvar Orvan recording\nseed x\n'))},
];

async function assertRefused(page, fault, what) {
  await page.waitForFunction(() => /refused/.test(document.getElementById('message').textContent),
                             {timeout: 20000});
  await settle(page);
  const shown = await canvasData(page);
  assert.match(shown.message, /^Recording refused: /, what);
  assert.match(shown.message.slice('Recording refused: '.length), fault, what);
  assert.ok(!shown.message.includes('\n'), `${what}: more than one line`);
  assert.equal(shown.state, 'waiting', `${what}: something runs`);
  assert.equal(await mode(page), 'live', what);
  const menu = runHeadless(headlessExe, 3, '');
  assert.equal(compareRgb(await canvasRgb(page), menu.screen.rgb, 640).differing, 0, what);
}

test('hostile recordings and links are refused in one line, and nothing runs', async () => {
  for (const {name, text, fault} of hostileRecordings) {
    const page = await openPage(shared.chromium.browser, `${shared.site.url}?seed=3`);
    await waitForState(page, 'waiting');
    await dropFile(page, 'hostile.txt', text);
    await assertRefused(page, fault ?? escaped(runnerRefusal(text)), name);
    assert.deepEqual(page.errors, [], name);
    await page.close();
  }
  for (const {name, fragment, fault} of hostileLinks) {
    const page = await openPage(shared.chromium.browser, `${shared.site.url}?seed=3${fragment}`);
    await waitForState(page, 'waiting');
    await assertRefused(page, fault, name);
    assert.deepEqual(page.errors, [], name);
    await page.close();
  }
});

test('a recording cut off without its end line replays to its last whole key, as headless, and says so', async () => {
  const lines = windowRecording.toString('utf8').split('\n');
  const cut = Buffer.from(lines.filter((line) => !/ end$/.test(line)).join('\n'));
  const page = await openPage(shared.chromium.browser, `${shared.site.url}?seed=3`);
  await waitForState(page, 'waiting');
  await dropFile(page, 'cut.txt', cut);
  await waitForState(page, 'replayed', 60000);
  const expected = await assertReplayedAsHeadless(page, cut, 'cut recording');
  const lastKeyMs = /cut off at (\d+) ms/.exec(expected.lastLine)[1];
  assert.match((await canvasData(page)).message, new RegExp(`cut off .*\\(${lastKeyMs} ms\\)`));
  assert.deepEqual(page.errors, []);
  await page.close();
});

// As many keys as the page's 4 MiB bound on a recording lets a file hold: its shortest key
// lines, all at one moment.
function recordingAtTheBound() {
  const head = '# Kolvar Orvan recording\nseed 5\nsize 640x480\n';
  const end = '2 end\n';
  const bound = 4 << 20;
  return Buffer.from(head + '1 32\n'.repeat(Math.floor((bound - head.length - end.length) / 5)) + end);
}

test('a recording at the page\'s bound replays from a file and a link as headless; a program that dies says so and a key reloads it', async () => {
  const largest = recordingAtTheBound();
  assert.ok(largest.length <= 4 << 20 && largest.length > (4 << 20) - 16, `${largest.length} bytes`);
  const page = await openPage(shared.chromium.browser, `${shared.site.url}?seed=3`);
  await waitForState(page, 'waiting');
  await dropFile(page, 'largest.txt', largest);
  await waitForState(page, 'replayed', 60000);
  await assertReplayedAsHeadless(page, largest, 'a recording at the bound');
  assert.deepEqual(page.errors, []);
  await page.close();

  const link = `${shared.site.url}?seed=3#recording=${toBase64Url(gzipSync(largest))}`;
  const opened = await openPage(shared.chromium.browser, link);
  await waitForState(opened, 'replayed', 60000);
  await assertReplayedAsHeadless(opened, largest, 'a link at the bound');
  assert.deepEqual(opened.errors, []);

  // The program's own abort, as running out of memory ends it.
  await opened.evaluate(() => {
    try {
      abort('OOM');
    } catch (died) {
      // The abort's exception, which the program's caller would see.
    }
  });
  await waitForState(opened, 'aborted');
  assert.match((await canvasData(opened)).message, /^Program spadl \(.*OOM.*\)\. Znovu nacist stranku: /);
  const reloaded = opened.waitForNavigation();
  await opened.keyboard.press('KeyX');
  await reloaded;
  await waitForState(opened, 'replayed', 60000);  // the link's fragment, opened again
  await assertReplayedAsHeadless(opened, largest, 'the link reloaded');
  assert.deepEqual(opened.errors, []);
  await opened.close();
});
