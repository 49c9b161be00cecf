// Touch controls in a headless browser on an emulated phone (390 x 844 and 844 x 390 at density
// 3) and tablet (1024 x 768): the whole screen shown beside controls that never cover it, a game
// started by taps on the menu's keys and steered by two sliding fingers at once, whose recording
// replays headless to the very screen the page shows at its result. With ORVAN_SHOTS_DIR set,
// the phone layouts are saved there as touch-portrait.png and touch-landscape.png (the docs'
// pictures: ORVAN_SHOTS_DIR=docs). Own keys from a key file chosen in the help steer too.
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {before, test} from 'node:test';

import {
  canvasRgb, compareRgb, headlessExe, inFirefox, replayHeadless, settle, siteAndBrowser,
  waitForState,
} from './page_driver.mjs';

const shotsDir = process.env.ORVAN_SHOTS_DIR;

const shared = siteAndBrowser({touch: true});

const portrait = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const landscape = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                   isLandscape: true};
const tablet = {width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
                isLandscape: true};
const upright = {width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true};

async function openTouch(viewport, seed = 1) {
  const page = await shared.chromium.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.emulate({viewport, userAgent: await shared.chromium.browser.userAgent()});
  await page.goto(`${shared.site.url}?seed=${seed}`);
  await waitForState(page, 'waiting');
  await page.waitForFunction(() => OrvanTouch.shown());
  await settle(page);
  return page;
}

async function closeCleanly(page) {
  assert.deepEqual(page.errors, []);
  await page.close();
}

// The screen's and every shown control's boxes in CSS pixels, and the window's size.
async function touchLayout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const rect = element.getBoundingClientRect();
      return {left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom,
              width: rect.width, height: rect.height};
    };
    const seen = (element) => element.checkVisibility({visibilityProperty: true});
    const controls = [...document.querySelectorAll('#touch button, #touch .pad')].filter(seen);
    return {
      ratio: window.devicePixelRatio, innerWidth: window.innerWidth,
      innerHeight: window.innerHeight, zoom: window.visualViewport.scale, screen: box(document.getElementById('screen')),
      controls: controls.map((element) => ({
        what: element.dataset.key ?? `pad ${element.dataset.player}`, box: box(element)})),
    };
  });
}

const overlap = (a, b) =>
    a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
    b.top < a.bottom - 0.5;
const inside = (a, width, height) =>
    a.left >= -0.5 && a.top >= -0.5 && a.right <= width + 0.5 && a.bottom <= height + 0.5;

// `viewport` as emulated, the oracle for the window's size (innerWidth would grow with a page
// the phone's browser zooms out to show).
async function expectWholeScreenBesideControls(page, viewport, what) {
  const {ratio, innerWidth, innerHeight, zoom, screen, controls} = await touchLayout(page);
  assert.deepEqual([innerWidth, innerHeight, zoom], [viewport.width, viewport.height, 1],
                   `${what}: the browser zoomed the page out`);
  assert.ok(screen.width * ratio >= 640 - 0.01, `${what}: ${screen.width * ratio} device pixels wide`);
  assert.ok(screen.height * ratio >= 480 - 0.01, `${what}: ${screen.height * ratio} high`);
  assert.ok(inside(screen, innerWidth, innerHeight), `${what}: the screen leaves the window`);
  const wanted = ['pad 1', 'pad 2', 'NumpadAdd', 'NumpadSubtract', 'KeyT', 'KeyR', 'NumpadMultiply',
                  'NumpadDivide', 'KeyS', 'KeyQ', 'Escape', 'Enter'];
  for (const name of wanted) {
    assert.ok(controls.some((control) => control.what === name), `${what}: no ${name} shown`);
  }
  for (const {what: name, box} of controls) {
    assert.ok(!overlap(box, screen), `${what}: ${name} covers the screen`);
    assert.ok(inside(box, innerWidth, innerHeight), `${what}: ${name} leaves the window`);
  }
}

test('on a phone upright, turned and on a tablet, the whole screen shows and no control covers it', async () => {
  const page = await openTouch(portrait);
  await expectWholeScreenBesideControls(page, portrait, 'phone upright');
  if (shotsDir) await page.screenshot({path: join(shotsDir, 'touch-portrait.png'), captureBeyondViewport: false});
  // The phone turned: the same page places everything again.
  await page.emulate({viewport: landscape, userAgent: await shared.chromium.browser.userAgent()});
  await page.waitForFunction(() => window.innerWidth === 844);
  await settle(page);
  await expectWholeScreenBesideControls(page, landscape, 'phone turned');
  if (shotsDir) await page.screenshot({path: join(shotsDir, 'touch-landscape.png'), captureBeyondViewport: false});
  await closeCleanly(page);

  for (const [viewport, what] of [[landscape, 'phone in landscape'], [tablet, 'tablet']]) {
    const fresh = await openTouch(viewport);
    await expectWholeScreenBesideControls(fresh, viewport, what);
    await closeCleanly(fresh);
  }
});

test('every touch control is at least 44 x 44 CSS pixels, and an upright phone hints at turning it', async () => {
  for (const [viewport, what, hint] of [[portrait, 'phone upright', true], [landscape, 'phone turned', false],
                                        [tablet, 'tablet', false], [upright, 'tablet upright', false]]) {
    const page = await openTouch(viewport);
    const {controls} = await touchLayout(page);
    for (const {what: name, box} of controls) {
      assert.ok(box.width >= 44 - 0.01 && box.height >= 44 - 0.01,
                `${what}: ${name} is ${box.width} x ${box.height}`);
    }
    const line = await page.$eval('#message', (message) => (message.hidden ? '' : message.textContent));
    assert.equal(/^Otocte telefon na sirku/.test(line), hint, `${what}: "${line}"`);
    await closeCleanly(page);
  }
});

async function centreOf(page, selector) {
  return page.$eval(selector, (element) => {
    const rect = element.getBoundingClientRect();
    return {x: rect.left + rect.width / 2, y: rect.top + rect.height / 2};
  });
}

async function tap(page, code) {
  const {x, y} = await centreOf(page, `#touch button[data-key="${code}"]`);
  await page.touchscreen.tap(x, y);
}

// Fingers put down, moved in small steps and lifted through the protocol's touch events: each
// finger a path of points; all move together, one step at a time (in Firefox, whose WebDriver
// BiDi has no such events, each finger's touch handle moves in turn within the step).
async function slide(page, paths, steps = 8) {
  const at = (path, t) => {
    const span = (path.length - 1) * t;
    const i = Math.min(path.length - 2, Math.floor(span));
    const f = span - i;
    return {x: path[i].x + (path[i + 1].x - path[i].x) * f,
            y: path[i].y + (path[i + 1].y - path[i].y) * f};
  };
  const points = (t) => paths.map((path, id) => ({...at(path, t), id, radiusX: 4, radiusY: 4}));
  const total = steps * (Math.max(...paths.map((path) => path.length)) - 1);
  if (inFirefox) {
    const fingers = [];
    for (const {x, y} of points(0)) fingers.push(await page.touchscreen.touchStart(x, y));
    for (let step = 1; step <= total; ++step) {
      const now = points(step / total);
      for (const [i, finger] of fingers.entries()) await finger.move(now[i].x, now[i].y);
    }
    for (const finger of fingers) await finger.end();
    return;
  }
  const session = await page.createCDPSession();
  await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: points(0)});
  for (let step = 1; step <= total; ++step) {
    await session.send('Input.dispatchTouchEvent',
                       {type: 'touchMove', touchPoints: points(step / total)});
  }
  await session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await session.detach();
}

function keysOf(recording) {
  return recording.split('\n').filter((line) => /^\d+ \d+$/.test(line))
      .map((line) => Number(line.split(' ')[1]));
}

// Whether `part` appears in `keys` in order, other keys between allowed.
function inOrder(keys, part) {
  let next = 0;
  for (const key of keys) {
    if (key === part[next]) ++next;
  }
  return next === part.length;
}

const mark = (player, code) => `#touch .pad[data-player="${player}"] span[data-key="${code}"]`;

test('taps start a game of two and two fingers steer it at once; the recording replays headless to the same result', async () => {
  const page = await openTouch(portrait, 4242);
  await tap(page, 'NumpadAdd');  // two players
  await waitForState(page, 'waiting');
  for (let i = 0; i < 5; ++i) {
    await tap(page, 'NumpadMultiply');
    await waitForState(page, 'waiting');
  }
  await tap(page, 'KeyS');  // the colours screen waits for any key
  await waitForState(page, 'waiting');
  await tap(page, 'Enter');
  await waitForState(page, 'running');
  await settle(page);
  const seen = (code) => page.$eval(`#touch button[data-key="${code}"]`,
                                    (b) => b.checkVisibility({visibilityProperty: true}));
  assert.equal(await seen('KeyS'), false, 'the menu\'s keys are put away in play');
  assert.equal(await seen('Escape'), true, 'Esc stays in play');

  // Player 1 slides up, up-right, right; player 2 (whose controls face the other way) at the
  // same time up, up-right, right as it sees them, each finger from mark to mark.
  const first = [];
  const second = [];
  for (const code of ['Numpad8', 'Numpad9', 'Numpad6']) first.push(await centreOf(page, mark(1, code)));
  for (const code of ['KeyW', 'KeyE', 'KeyD']) second.push(await centreOf(page, mark(2, code)));
  const across = await centreOf(page, '#touch .pad[data-player="2"]');
  assert.ok(second[0].y < across.y, 'player 2\'s up is above its pad\'s middle, as on the screen');
  await slide(page, [first, second]);

  await waitForState(page, 'waiting', 120000);  // the result waits for Enter
  const recording = await page.evaluate(() => UTF8ToString(_OrvanRecordingText()));
  const keys = keysOf(recording);
  assert.deepEqual(keys.slice(0, 8), [43, 42, 42, 42, 42, 42, 115, 13], recording);
  assert.ok(inOrder(keys.slice(8), [56, 57, 54]), `player 1 up, up-right, right: ${keys}`);
  assert.ok(inOrder(keys.slice(8), [119, 101, 100]), `player 2 up, up-right, right: ${keys}`);
  assert.equal(keys.slice(8).length, 6, `one key for each heading entered: ${keys}`);
  const replayed = replayHeadless(headlessExe, recording);
  assert.match(replayed.lastLine, /waiting for a key/);
  const {differing, first: firstDiffering} = compareRgb(await canvasRgb(page), replayed.screen.rgb,
                                                        replayed.screen.width);
  assert.equal(differing, 0, `result: ${differing} pixels differ, first at ${JSON.stringify(firstDiffering)}`);
  await closeCleanly(page);
});

test('a key of a keyboard puts the touch controls away and gives their room to the screen; a touch brings them back', async () => {
  const page = await openTouch(tablet);
  const before = await touchLayout(page);
  await page.keyboard.press('Shift');
  await page.waitForFunction(() => !OrvanTouch.shown());
  await settle(page);
  const keyboard = await touchLayout(page);
  assert.equal(keyboard.controls.length, 0);
  // 1024 x 768 at density 2: three device pixels per game pixel without the controls, two
  // beside them.
  assert.deepEqual([before.screen.width * before.ratio, keyboard.screen.width * keyboard.ratio],
                   [1280, 1920], 'the screen takes the controls\' room');
  await page.touchscreen.tap(5, 5);
  await page.waitForFunction(() => OrvanTouch.shown());
  await settle(page);
  await expectWholeScreenBesideControls(page, tablet, 'touched again');
  await closeCleanly(page);
});

// A key file written to a folder of its own, as a player would save it.
function keyFile(name, text) {
  const dir = mkdtempSync(join(tmpdir(), 'orvan-keys-'));
  const path = join(dir, name);
  writeFileSync(path, text);
  return {path, remove: () => rmSync(dir, {recursive: true, force: true})};
}

// Firefox's touch screen is the whole browser's: there a key of the keyboard first puts the
// touch controls away, as for a player with a keyboard, and the help has its room.
async function keyboardOnly(page) {
  if (!inFirefox) return;
  await page.keyboard.press('Shift');
  await page.waitForFunction(() => !OrvanTouch.shown());
  await settle(page);
}

async function chooseKeyFile(page, path) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#load-keys')]);
  await chooser.accept([path]);
}

// The line under the screen and the help both say which keys are in force (`name` a file's, ''
// for the defaults), and the help lists the file's bindings as [key, action].
async function expectKeysInForce(page, name, bindings) {
  await page.waitForFunction(() => document.getElementById('keys-in-force') !== null);
  const {line, says, listed} = await page.evaluate(() => ({
    line: document.getElementById('message').textContent,
    says: document.querySelector('#keys-in-force p').textContent,
    listed: [...document.querySelectorAll('#keys-in-force dt')].map((key) => [key.textContent, key.nextElementSibling.textContent]),
  }));
  if (name === '') {
    assert.equal(says, 'The default keys are in force.');
    assert.equal(line, says);
  } else {
    assert.match(says, new RegExp(`^The keys of ${name.replace('.', '\\.')} are in force`));
    assert.match(line, new RegExp(`^The keys of ${name.replace('.', '\\.')} are in force; the help lists them`));
  }
  assert.deepEqual(listed, bindings);
}

test('own keys from a key file steer as the keys they stand for, last to the next visit, and a bad file is refused in one line', async () => {
  const seed = 31;
  const page = await shared.chromium.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewport({width: 1920, height: 1080});  // the help, with its buttons, beside
  await page.goto(`${shared.site.url}?seed=${seed}`);
  await waitForState(page, 'waiting');
  await keyboardOnly(page);
  const good = keyFile('my-keys.txt', '# mine\nplayer1-up KeyK\nmenu-start KeyG\n');
  const bad = keyFile('bad-keys.txt', 'player1-up KeyJ\nplayer9-up KeyH\n');
  try {
    await chooseKeyFile(page, good.path);
    await page.waitForFunction(() => OrvanKeys.loaded() === 'my-keys.txt');
    await expectKeysInForce(page, 'my-keys.txt', [['KeyK', 'player1-up'], ['KeyG', 'menu-start']]);
    await page.reload();  // kept in the browser's storage
    await waitForState(page, 'waiting');
    await page.waitForFunction(() => OrvanKeys.loaded() === 'my-keys.txt');
    await expectKeysInForce(page, 'my-keys.txt', [['KeyK', 'player1-up'], ['KeyG', 'menu-start']]);
    await keyboardOnly(page);

    await chooseKeyFile(page, bad.path);
    await page.waitForFunction(() => /bad-keys/.test(document.getElementById('message').textContent));
    const refusal = await page.$eval('#message', (line) => line.textContent);
    assert.match(refusal, /^'bad-keys\.txt': key file line 2: unknown action 'player9-up'/);
    assert.doesNotMatch(refusal, /\n/);
    assert.equal(await page.evaluate(() => OrvanKeys.loaded()), 'my-keys.txt', 'nothing changes');

    // G starts (s), Enter plays, K turns player 1 up (8) and J, bound only in the refused
    // file, types its own j; Esc ends the game.
    await page.keyboard.press('KeyG');
    await waitForState(page, 'waiting');
    await page.keyboard.press('Enter');
    await waitForState(page, 'running');
    await page.keyboard.press('KeyK');
    await page.keyboard.press('KeyJ');
    await page.keyboard.press('Escape');
    await waitForState(page, 'waiting');
    const recording = await page.evaluate(() => UTF8ToString(_OrvanRecordingText()));
    assert.deepEqual(keysOf(recording), [115, 13, 56, 106, 27], recording);
    const replayed = replayHeadless(headlessExe, recording);
    const {differing} = compareRgb(await canvasRgb(page), replayed.screen.rgb,
                                   replayed.screen.width);
    assert.equal(differing, 0, 'the game replays headless with the default keys');

    await page.click('#default-keys');
    await page.waitForFunction(() => OrvanKeys.loaded() === '');
    await expectKeysInForce(page, '', []);
    await page.keyboard.press('KeyS');  // S starts again: the colours screen
    await waitForState(page, 'waiting');
    assert.equal(keysOf(await page.evaluate(() => UTF8ToString(_OrvanRecordingText())))[0], 115);
    await page.evaluate(() => localStorage.clear());
  } finally {
    good.remove();
    bad.remove();
  }
  await closeCleanly(page);
});


// Each player's heading keys with the way its worm then goes on the screen, in degrees
// counter-clockwise from right, written from the players' key table.
const headings = {
  Numpad6: 0, Numpad9: 45, Numpad8: 90, Numpad7: 135, Numpad4: 180, Numpad1: 225, Numpad2: 270,
  Numpad3: 315, KeyD: 0, KeyE: 45, KeyW: 90, KeyQ: 135, KeyA: 180, KeyZ: 225, KeyX: 270,
  KeyC: 315,
};
const Glyphs = ['\u2192', '\u2197', '\u2191', '\u2196', '\u2190', '\u2199', '\u2193', '\u2198'];
const turnAngle = (degrees) => ((Math.round(degrees) % 360) + 360) % 360;

// Every mark of both pads as the screen shows it: its key, the way it lies from its pad's middle
// and the way its arrow points after every turn of the elements round it (degrees, CCW).
async function marksOnScreen(page) {
  return page.$$eval('#touch .pad span', (marks) => marks.map((mark) => {
    const pad = mark.closest('.pad').getBoundingClientRect();
    const box = mark.getBoundingClientRect();
    let clockwise = 0;
    for (let at = mark; at; at = at.parentElement) {
      const transform = getComputedStyle(at).transform;
      if (transform === 'none') continue;
      const matrix = new DOMMatrix(transform);
      clockwise += Math.atan2(matrix.b, matrix.a) * 180 / Math.PI;
    }
    return {
      player: mark.closest('.pad').dataset.player, key: mark.dataset.key, glyph: mark.textContent,
      lies: Math.atan2(-(box.top + box.height / 2 - (pad.top + pad.height / 2)),
                       box.left + box.width / 2 - (pad.left + pad.width / 2)) * 180 / Math.PI,
      clockwise, centre: {x: box.left + box.width / 2, y: box.top + box.height / 2},
    };
  }));
}

test('on an upright phone and tablet every arrow under a finger, also on the turned pad, steers the way it points on the screen', async () => {
  for (const viewport of [upright, portrait]) {
    const page = await openTouch(viewport, 5);
    const what = `${viewport.width}x${viewport.height}`;
    assert.equal(await page.$eval('#touch .panel[data-panel="2"]', (panel) => panel.dataset.turned),
                 'true', `${what}: player 2's panel is turned round`);
    await tap(page, 'KeyS');
    await waitForState(page, 'waiting');
    await tap(page, 'Enter');
    await waitForState(page, 'running');
    await settle(page);
    const marks = await marksOnScreen(page);
    assert.equal(marks.length, 16);
    for (const {player, key, glyph, lies, clockwise} of marks) {
      const points = turnAngle(Glyphs.indexOf(glyph) * 45 - clockwise);
      assert.equal(turnAngle(lies), headings[key], `${what}: player ${player}'s ${key} lies off its way`);
      assert.equal(points, headings[key], `${what}: player ${player}'s ${key} arrow points at ${points}`);
    }
    const second = marks.filter((mark) => mark.player === '2');
    for (const {centre} of second) await page.touchscreen.tap(centre.x, centre.y);
    await tap(page, 'Escape');
    await waitForState(page, 'waiting', 60000);
    const keys = keysOf(await page.evaluate(() => UTF8ToString(_OrvanRecordingText())));
    const typed = {KeyD: 100, KeyE: 101, KeyW: 119, KeyQ: 113, KeyA: 97, KeyZ: 122, KeyX: 120,
                   KeyC: 99};
    assert.deepEqual(keys, [115, 13, ...second.map((mark) => typed[mark.key]), 27],
                     `${what}: a tap on each of player 2's arrows types its own key`);
    await closeCleanly(page);
  }
});

// Written from the pad's design: 45-degree sectors centred on the headings, edges at
// 22.5 + k x 45 degrees counter-clockwise from right, nothing within a quarter of the radius.
const padTaps = [
  {degrees: 0, radius: 0.7, key: 54}, {degrees: 20, radius: 0.7, key: 54},
  {degrees: 25, radius: 0.7, key: 57}, {degrees: 65, radius: 0.9, key: 57},
  {degrees: 70, radius: 0.7, key: 56}, {degrees: 135, radius: 0.4, key: 55},
  {degrees: 155, radius: 0.7, key: 55}, {degrees: 200, radius: 0.7, key: 52},
  {degrees: 0, radius: 0.15, key: null}, {degrees: 250, radius: 0.7, key: 50},
  {degrees: 290, radius: 0.7, key: 50}, {degrees: 330, radius: 0.7, key: 51},
  {degrees: 340, radius: 0.7, key: 54},
];

test('a tap on the pad types the heading of its sector, and the middle types nothing', async () => {
  const page = await openTouch(portrait, 9);
  await tap(page, 'KeyS');
  await waitForState(page, 'waiting');
  await tap(page, 'Enter');
  await waitForState(page, 'running');
  const pad = await page.$eval('#touch .pad[data-player="1"]', (element) => {
    const rect = element.getBoundingClientRect();
    return {x: rect.left + rect.width / 2, y: rect.top + rect.height / 2, r: rect.width / 2};
  });
  for (const {degrees, radius} of padTaps) {
    const radians = degrees * Math.PI / 180;
    await page.touchscreen.tap(pad.x + pad.r * radius * Math.cos(radians),
                               pad.y - pad.r * radius * Math.sin(radians));
  }
  await tap(page, 'Escape');
  await waitForState(page, 'waiting', 60000);
  const keys = keysOf(await page.evaluate(() => UTF8ToString(_OrvanRecordingText())));
  assert.deepEqual(keys, [115, 13, ...padTaps.filter((t) => t.key !== null).map((t) => t.key), 27]);
  await closeCleanly(page);
});
