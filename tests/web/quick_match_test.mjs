// The page's "Play online now": the page opens a public room that waits for players (it is its
// first), an orvan-headless asking for a quick match takes a seat in that same room, and the
// game begins by itself on both, the computer in the seat left. The server is ORVAN_SERVER.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {resolve} from 'node:path';
import {after, before, test} from 'node:test';

import {
  firstLine, headlessExe, launchBrowser, openPage, startRoomServer,
} from './page_driver.mjs';

const serverExe = resolve(process.env.ORVAN_SERVER ?? 'build/server/orvan-server');
const Wait = 30000;  // the longest any one state may take to come, on a loaded machine

const shared = {server: null, url: '', chromium: null, runner: null};

before(async () => {
  ({server: shared.server, url: shared.url} = await startRoomServer(serverExe, Wait));
  shared.chromium = await launchBrowser();
});

after(async () => {
  shared.runner?.kill('SIGKILL');
  await shared.chromium?.close();
  shared.server?.kill();
});

// Resolves once `child` has written a line matching `pattern` to its standard error.
function stderrLine(child, pattern, ms) {
  return new Promise((found, failed) => {
    let text = '';
    const timer = setTimeout(() => failed(new Error(`no ${pattern} in ${ms} ms: ${text}`)), ms);
    child.stderr.on('data', (chunk) => {
      text += chunk;
      if (pattern.test(text)) {
        clearTimeout(timer);
        found(text);
      }
    });
  });
}

test('"Play online now" opens a public room a quick match finds, and its game begins by itself',
     {timeout: 90000}, async () => {
  const page = await openPage(shared.chromium.browser, shared.url);
  await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'waiting',
                             {timeout: Wait, polling: 50});
  await page.evaluate(() => document.getElementById('room-quick').click());
  await page.waitForFunction(() => /\?room=[A-Z0-9]{6}&key=/.test(
      document.querySelector('#room-invite a').textContent), {timeout: Wait, polling: 50});
  const invite = await page.evaluate(() => document.querySelector('#room-invite a').textContent);
  const code = /\?room=([A-Z0-9]{6})/.exec(invite)[1];

  // Its keys: Esc and Q long after the game began; the page's own end is not what is tested.
  shared.runner = spawn(headlessExe, ['--quick', shared.url, '-'], {stdio: ['pipe', 'pipe', 'pipe']});
  shared.runner.stdin.end('60000 27\n');
  const link = await firstLine(shared.runner, Wait);
  assert.equal(link, `${shared.url}?room=${code}`, 'the quick match found the page\'s room');
  await stderrLine(shared.runner, /Hrajes jako hrac 2/, Wait);
  await page.waitForFunction(
      () => /Hrajes jako hrac 1/.test(document.getElementById('message').textContent),
      {timeout: Wait, polling: 50});
  assert.deepEqual(page.errors, []);
});
