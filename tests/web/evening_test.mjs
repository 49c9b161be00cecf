// An evening in one room over slow, lossy links: orvan-server in a network namespace of its own,
// and in one each the host's window, a guest's window (each on a display of its own, typed into
// as a keyboard would), a guest's page and, from the second game on, a headless watcher; every
// link 50 +- 10 ms each way with 2 % of the packets lost each way. The host plays three games
// in a row from its menu, every player turning a few times in each. Every machine shows each
// game's result, and ends on the screen, that orvan-headless draws offline from the room's keys,
// and every machine's recording is the same. Skips where the machine cannot make the links, and
// under Firefox, which cannot be run in a namespace and spoken to over a pipe.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {test} from 'node:test';

import {delayedLinksMissing, delayedLinksUp} from './delayed_links.mjs';
import {
  canvasData, canvasRgb, compareRgb, decodePng, exited, firefoxLacks, firstLine, headlessExe,
  launchBrowser, openPage, runHeadless, siteDir,
} from './page_driver.mjs';
import {printScreen, startDisplay, startWindow, titleOf, typeKeys, until, windowExit}
  from './window_driver.mjs';

const serverExe = resolve(process.env.ORVAN_SERVER ?? 'build/server/orvan-server');
const Wait = 30000;  // the longest any one state may take to come, on a loaded machine
const Games = 3;
const FasterTo20 = 10;  // presses of * from the default 30 ms a tick to 20

// Why this machine cannot play the evening; false when it can.
function cannot() {
  const firefox = firefoxLacks('no browser in a network namespace spoken to over a pipe');
  if (firefox) return firefox;
  const missing = delayedLinksMissing();
  if (missing) return `no delayed links on this machine: ${missing}`;
  for (const tool of ['Xvfb', 'xdotool']) {
    const found = spawnSync('sh', ['-c', `command -v ${tool}`]).status === 0;
    if (!found) return `${tool} is not installed`;
  }
  return false;
}

// What each seat types to turn, its own key block (seat 3's on the page by the keys' places): a
// quarter turn every 150 ms round a small square into its own trail, so that a game lasts about
// a second and who is left depends on every machine's turns to the tick.
const Turns = {1: ['KP_Up', 'KP_Left', 'KP_Down', 'KP_Right'], 2: ['w', 'a', 'x', 'd'],
               3: ['KeyI', 'KeyJ', 'KeyM', 'KeyL']};
// The same keys as the game reads them, to find each seat's turns in the recording.
const TurnCodes = {1: [56, 52, 50, 54], 2: [119, 97, 120, 100], 3: [105, 106, 109, 108]};

// A recording as far as it is written: its seed and its key lines (a key script).
function recordedKeys(path) {
  const lines = readFileSync(path, 'utf8').split('\n');
  const seed = lines.map((line) => /^seed (\d+)$/.exec(line)?.[1]).find(Boolean);
  return {seed, keys: lines.filter((line) => /^\d+ \d+( \d+)?$/.test(line))};
}

const count = (keys, code) => keys.filter((line) => line.endsWith(` ${code}`)).length;

// The screen orvan-headless waits on after the keys the host's recording holds so far, once those
// keys have brought the program to a wait with `games` games started and `enters` results left;
// null before. While a game runs, its recording lacks the keys not yet final everywhere, so the
// screen drawn from them may be no screen the game will show: only a machine showing it says so.
function waitingScreen(record, games, enters) {
  const {seed, keys} = recordedKeys(record);
  if (!seed || count(keys, 115) !== games || count(keys, 13) !== enters) return null;
  const {screen, lastLine} = runHeadless(headlessExe, seed, keys.join('\n') + '\n');
  return lastLine.startsWith('stopped: waiting for a key') ? screen.rgb : null;
}

const differing = (actual, expected) => compareRgb(actual, expected, 640).differing;

// Resolves once every one of `screens` (name to a function of the screen wanted giving its own,
// {rgb}, or why it has none to give yet, {not}) shows `expected()`'s screen (null: not yet
// known), polled; the failure names what each showed last.
async function untilShown(what, ms, screens, expected) {
  const last = {};
  try {
    return await until(what, ms, async () => {
      const wanted = expected();
      if (!wanted) return null;
      for (const [name, screenOf] of Object.entries(screens)) {
        const shown = await screenOf(wanted);
        last[name] = shown.rgb ? `${differing(shown.rgb, wanted)} pixels differed` : shown.not;
        if (last[name] !== '0 pixels differed') return null;
      }
      return wanted;
    });
  } catch (failed) {
    throw new Error(`${failed.message}: ${JSON.stringify(last)}`);
  }
}

const windowScreen = async (window) => ({rgb: decodePng(await printScreen(window)).rgb});

// Bounds a promise that should settle by itself (a close) by `ms`.
async function bounded(promise, ms) {
  let timer;
  await Promise.race([promise, new Promise((late) => { timer = setTimeout(late, ms); })]);
  clearTimeout(timer);  // a timer left behind would hold the test file open
}

test('two windows, a page and a watcher play an evening of three games over slow, lossy ' +
     'links: every machine shows every result, and ends, as the room\'s keys replayed offline',
     {skip: cannot(), timeout: 240000}, async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'orvan-evening-'));
  const links = await delayedLinksUp(4, '50+10', 2);
  const displays = [];
  const windows = [];
  let server = null;
  let chromium = null;
  let watcher = null;
  let passed = false;
  try {
    const [serverCommand, ...serverArgs] =
        links.inServer(serverExe, '--listen', '0.0.0.0', '--port', '0', '--site', siteDir);
    server = spawn(serverCommand, serverArgs, {stdio: ['ignore', 'pipe', 'inherit']});
    const port = /:(\d+)\/$/.exec(await firstLine(server, Wait))?.[1];
    assert.ok(port, 'the server\'s address names its port');
    const serverFrom = (peer) => `http://10.201.${peer}.1:${port}/`;

    const windowOf = async (peer, name, args) => {
      const display = await startDisplay();
      displays.push(display);
      const window = await startWindow({display: display.display, dir: join(dir, name),
                                        args: [...args, '--record', join(dir, `${name}.rec`)],
                                        prefix: links.inPeer(peer)});
      windows.push(window);
      return Object.assign(window, {name, record: join(dir, `${name}.rec`)});
    };
    const host = await windowOf(1, 'host', ['--host', '--server', serverFrom(1)]);
    const invite = await until('the host\'s invite', Wait, () => /^(\S+)\n/.exec(host.out)?.[1]);
    const code = new RegExp(`^${serverFrom(1)}\\?room=([A-Z2-9]{6})&key=[0-9a-f]{32}$`).exec(invite)?.[1];
    assert.ok(code, `the invite ${invite} is the host's server and a room`);
    const guest = await windowOf(2, 'guest', ['--join', code, '--server', serverFrom(2)]);
    await until('the guest\'s seat in its title', Wait,
                async () => (await titleOf(guest)).startsWith(`Kolvar Orvan - hrac 2, mistnost ${code}`));

    chromium = await launchBrowser({namespace: links.peerNamespace(3)});
    const page = await openPage(chromium.browser, `${serverFrom(3)}?room=${code}`);
    await page.waitForFunction((line) => document.getElementById('message').textContent === line,
                               {timeout: Wait, polling: 50}, `hrac 3, mistnost ${code}`);
    await page.bringToFront();
    const pageState = () => page.evaluate(() => document.getElementById('screen').dataset.state);
    // Resolves once the page has left the last game's result and its screen is dark where the
    // colours screen's prompt stands (the menu lights that band all, the prompt some 800 of its
    // pixels; the field of play and its result only a worm's trail). A page far behind may play
    // the menu and the colours screen through unseen, or the game too.
    const pageInGame = () => page.waitForFunction(() => {
      const canvas = document.getElementById('screen');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const left = window.lastResult === undefined ||
                   pixels.some((value, i) => value !== window.lastResult[i]);
      let lit = 0;
      for (let y = 300; y < 320; ++y) {
        for (let i = (y * canvas.width + 100) * 4; i < (y * canvas.width + 540) * 4; i += 4) {
          if (pixels[i] || pixels[i + 1] || pixels[i + 2]) ++lit;
        }
      }
      return left && lit < 200;
    }, {timeout: Wait, polling: 50}).catch(async (failed) => {
      const {state, message} = await canvasData(page);
      throw new Error(`the page never showed the game: ${state}, '${message}'`, {cause: failed});
    });
    const screensOf = () => ({
      host: () => windowScreen(host),
      guest: () => windowScreen(guest),
      // A page's screen is the game's once its state says it waits for good: a wait every
      // machine has confirmed (one reached by going back over the host's keys of a wait too).
      page: async (expected) => {
        const {state, message} = await canvasData(page);
        if (state === 'waiting') return {rgb: await canvasRgb(page)};
        const differ = differing(await canvasRgb(page), expected);
        return {not: differ === 0 ? 'the screen wanted, but its wait never final (running)' :
                                    `${state}, '${message}', ${differ} pixels differing meanwhile`};
      },
    });

    // Three players, fast.
    await typeKeys(host, 'KP_Add', 'KP_Add', ...Array(FasterTo20).fill('KP_Multiply'));
    await untilShown('the menu set', Wait, {host: () => windowScreen(host)},
                     () => waitingScreen(host.record, 0, 0));

    const results = [];
    for (let game = 1; game <= Games; ++game) {
      await typeKeys(host, 's', 'space');
      // Each machine turns its worm once its game runs there, at a player's pace; a turn that
      // comes after its worm's crash, or the game's end, is no fault.
      const started = (window) => until(`game ${game} in the ${window.name}'s recording`, Wait,
                                        () => count(recordedKeys(window.record).keys, 32) >= game);
      const turns = (seat) => Turns[seat].slice(game - 1).concat(Turns[seat].slice(0, game - 1));
      await Promise.all([
        started(host).then(() => host.xdotool('key', '--delay', '150', ...turns(1))),
        started(guest).then(() => guest.xdotool('key', '--delay', '150', ...turns(2))),
        // The page's state says running in a wait for a key not yet final too, the colours
        // screen's among them: its game is told by its screen.
        pageInGame()
            .then(async () => {
              if (await pageState() !== 'running') return;
              for (const key of turns(3)) {
                await page.keyboard.press(key);
                await new Promise((paced) => setTimeout(paced, 150));
              }
            }),
      ]);

      // The result, on every screen at once as drawn from the keys. A machine that has shown
      // a result may still take it back: a turn typed before it, not yet come from another
      // machine, makes it go back and play on. Only a screen every player's machine shows,
      // each with its own keys, is the game's.
      results.push(await untilShown(`game ${game}'s result`, 60000, screensOf(),
                                    () => waitingScreen(host.record, game, game - 1)));
      await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        window.lastResult =
            canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      });
      if (game === 1) {
        // A friend comes in by the link between two games and watches the rest of the evening.
        writeFileSync(join(dir, 'none.keys'), '');
        const words = links.inPeer(4, headlessExe, '--join', `${serverFrom(4)}?room=${code}`,
                                   '--watch', '--record', join(dir, 'watcher.rec'), '--png',
                                   join(dir, 'watcher.png'), join(dir, 'none.keys'));
        watcher = spawn(words[0], words.slice(1), {stdio: ['ignore', 'pipe', 'pipe']});
        watcher.ended = exited(watcher, 180000);
        watcher.err = '';
        watcher.stderr.on('data', (chunk) => { watcher.err += chunk; });
      }
      await typeKeys(host, 'Return');
      await untilShown(`the menu after game ${game}`, Wait, {host: () => windowScreen(host)},
                       () => waitingScreen(host.record, game, game));
    }

    // The menu the evening ends on, on both windows, then the host's Q ends every machine.
    const menu = waitingScreen(host.record, Games, Games);
    await untilShown('the last menu', Wait, screensOf(), () => menu);
    await typeKeys(host, 'q');
    for (const window of [host, guest]) {
      assert.equal(await windowExit(window, Wait), 0, `the ${window.name}'s window: ${window.err}`);
    }
    await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'ended',
                               {timeout: Wait, polling: 50});
    const watched = await watcher.ended;
    assert.equal(watched.code, 0, `the watcher: ${watched.output} ${watcher.err}`);
    assert.match(watched.output, /ended: exit 0 at \d+ ms\s*$/);

    // One recording on every machine, each seat's turns in it, and its end on every screen.
    const recording = readFileSync(host.record, 'utf8');
    assert.equal(readFileSync(guest.record, 'utf8'), recording, 'the guest window\'s recording');
    assert.equal(readFileSync(join(dir, 'watcher.rec'), 'utf8'), recording, 'the watcher\'s');
    assert.equal(await page.evaluate(() => UTF8ToString(_OrvanRecordingText())), recording,
                 'the page\'s recording');
    const {keys} = recordedKeys(host.record);
    for (const seat of [1, 2, 3]) {
      assert.ok(TurnCodes[seat].some((code) => count(keys, code) > 0),
                `seat ${seat} turned in no game: ${recording}`);
    }
    // Replayed offline, it ends as the page and the watcher did, on the screen of the program's
    // end; up to the host's Q, on the menu every machine showed last; up to each Enter, on that
    // game's result.
    const offline = join(dir, 'offline.png');
    const replay = spawnSync(headlessExe, ['--png', offline, host.record], {encoding: 'utf8'});
    assert.equal(replay.status, 0, `the offline replay: ${replay.stdout} ${replay.stderr}`);
    const end = decodePng(readFileSync(offline)).rgb;
    assert.equal(differing(await canvasRgb(page), end), 0, 'the page\'s end');
    assert.equal(differing(decodePng(readFileSync(join(dir, 'watcher.png'))).rgb, end), 0,
                 'the watcher\'s end');
    assert.ok(keys.at(-1).endsWith(' 113'), `the host's Q is the last key: ${recording}`);
    const {seed} = recordedKeys(host.record);
    const replayedBefore = (index) => {
      const script = keys.slice(0, index).join('\n') + '\n';
      const {screen, lastLine} = runHeadless(headlessExe, seed, script);
      const at = /^stopped: waiting for a key at (\d+) ms$/.exec(lastLine)?.[1];
      assert.ok(at, lastLine);
      return {rgb: screen.rgb, at: Number(at)};
    };
    assert.equal(differing(replayedBefore(keys.length - 1).rgb, menu), 0, 'the last menu');
    const indices = (code) => keys.flatMap((line, at) => (line.endsWith(` ${code}`) ? [at] : []));
    const [plays, enters] = [indices(32), indices(13)];
    assert.equal(enters.length, Games, recording);
    enters.forEach((enter, game) => {
      const result = replayedBefore(enter);
      assert.equal(differing(result.rgb, results[game]), 0, `game ${game + 1}'s result replayed`);
      // For the log: how long the game ran, on its clock, and the turns of each seat in it.
      const played = keys.slice(plays[game], enter);
      const turned = [1, 2, 3].map(
          (seat) => TurnCodes[seat].reduce((sum, code) => sum + count(played, code), 0));
      const lasted = result.at - Number(keys[plays[game]].split(' ')[0]);
      t.diagnostic(`game ${game + 1}: ${lasted} ms, turns of seats 1, 2, 3: ${turned.join(', ')}`);
    });
    assert.deepEqual(page.errors, []);
    passed = true;
  } finally {
    for (const window of windows) {
      if (!passed && !window.exit) window.title = await titleOf(window).catch(() => '');
      window.child.kill('SIGKILL');
    }
    watcher?.kill('SIGKILL');
    server?.kill('SIGKILL');
    if (chromium) await bounded(chromium.close().catch(() => {}), 10000);
    await Promise.all(displays.map((display) => display.close()));
    await links.down();
    // A failed evening's recordings, screens and programs' words are kept for a look.
    for (const window of windows) {
      writeFileSync(join(dir, `${window.name}.log`),
                    `title: ${window.title ?? ''}\n${window.out}${window.err}`);
    }
    if (watcher) writeFileSync(join(dir, 'watcher.log'), watcher.err);
    if (passed) rmSync(dir, {recursive: true, force: true});
    else process.stderr.write(`the evening's files are kept in ${dir}\n`);
  }
});
