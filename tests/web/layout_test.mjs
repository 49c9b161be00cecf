// The page around the screen in a headless browser: where the screen goes at any size and pixel
// density, the line under it, the help beside or over it in both languages, the page's own keys
// kept from the game and the browser, the icons and the names a screen reader reads.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {test} from 'node:test';

import {
  canvasRgb, compareRgb, decodePng, headlessExe, layoutOf, runHeadless, settle, siteAndBrowser,
  waitForState,
} from './page_driver.mjs';

const iconExe = resolve(process.env.ORVAN_ICON ?? join(dirname(headlessExe), 'orvan-icon'));

const shared = siteAndBrowser();

// The page in the given language (as the browser's first language) once its menu waits.
async function openMenu(query = 'seed=1', language = 'en') {
  const page = await shared.chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.evaluateOnNewDocument((wanted) => {
    Object.defineProperty(navigator, 'languages', {get: () => [wanted]});
    Object.defineProperty(navigator, 'language', {get: () => wanted});
    // Headless Chromium's emulated density tells no media query of its change, as a browser's
    // zoom does; the test tells the page's queries itself.
    const matchMedia = window.matchMedia.bind(window);
    window.densityQueries = [];
    window.matchMedia = (query) => {
      const list = matchMedia(query);
      if (/resolution/.test(query)) window.densityQueries.push(list);
      return list;
    };
  }, language);
  await page.goto(`${shared.site.url}?${query}`);
  page.errors = errors;
  await waitForState(page, 'waiting');
  return page;
}

async function closeCleanly(page) {
  assert.deepEqual(page.errors, []);
  await page.close();
}

async function resize(page, viewport) {
  await page.setViewport(viewport);
  await page.waitForFunction(
      (width, ratio) => window.innerWidth === width && window.devicePixelRatio === ratio, {},
      viewport.width, viewport.deviceScaleFactor ?? 1);
  await page.evaluate(() => {
    const stale = window.densityQueries.filter((list) => !list.matches);
    window.densityQueries = window.densityQueries.filter((list) => list.matches);
    for (const list of stale) list.dispatchEvent(new Event('change'));
  });
  await settle(page);
}

const near = (actual, expected) => Math.abs(actual - expected) < 0.05;

// Written from the rule: the largest whole number of device pixels per game pixel that fits the
// window's device pixels, else (or in a window smaller than the screen in CSS pixels) the
// largest fraction; centred, on whole device pixels.
const placements = [
  {viewport: {width: 1280, height: 1024, deviceScaleFactor: 1.5}, device: {w: 1920, h: 1440, left: 0, top: 48}},
  {viewport: {width: 1000, height: 700, deviceScaleFactor: 2}, device: {w: 1280, h: 960, left: 360, top: 220}},
  {viewport: {width: 1000, height: 700, deviceScaleFactor: 1.25}, device: {w: 640, h: 480, left: 305, top: 197}},
  {viewport: {width: 1000, height: 700, deviceScaleFactor: 2.5}, device: {w: 1920, h: 1440, left: 290, top: 155}},
  {viewport: {width: 320, height: 240, deviceScaleFactor: 2}, device: {w: 640, h: 480, left: 0, top: 0}},
  {viewport: {width: 500, height: 400, deviceScaleFactor: 1}, device: {w: 500, h: 375, left: 0, top: 12}},
  {viewport: {width: 400, height: 300, deviceScaleFactor: 1}, device: {w: 400, h: 300, left: 0, top: 0}},
  // Smaller than the screen in CSS pixels, at least one device pixel per game pixel: a fraction.
  {viewport: {width: 390, height: 844, deviceScaleFactor: 3}, device: {w: 1170, h: 877, left: 0, top: 827}},
  {viewport: {width: 844, height: 390, deviceScaleFactor: 3}, device: {w: 1560, h: 1170, left: 486, top: 0}},
];

test('a change of size or pixel density re-places the screen on whole device pixels, never cut off', async () => {
  const page = await openMenu();
  // The help put away (where it stands beside the screen, ? moves the keyboard into it and ?
  // there puts it away) leaves the screen centred.
  await resize(page, {width: 1920, height: 1080});
  await page.keyboard.press('?');
  await page.keyboard.press('?');
  await settle(page);
  assert.equal((await layoutOf(page)).help.place, 'hidden');
  for (const {viewport, device} of placements) {
    await resize(page, viewport);
    const {ratio, screen} = await layoutOf(page);
    const shown = {w: screen.width * ratio, h: screen.height * ratio, left: screen.left * ratio,
                   top: screen.top * ratio};
    const what = `${viewport.width} x ${viewport.height} at ${viewport.deviceScaleFactor}: ` +
        JSON.stringify(shown);
    for (const key of Object.keys(device)) assert.ok(near(shown[key], device[key]), what);
  }
  // The density alone changes, the size in CSS pixels stays: the screen follows.
  await resize(page, {width: 1000, height: 700, deviceScaleFactor: 1});
  await resize(page, {width: 1000, height: 700, deviceScaleFactor: 3});
  const {ratio, screen} = await layoutOf(page);
  assert.ok(near(screen.width * ratio, 2560), `at density 3: ${screen.width * ratio}`);
  await closeCleanly(page);
});

test('the line under the screen wraps a long value and never covers the screen or leaves the window', async () => {
  const page = await openMenu(`seed=${'9'.repeat(40)}x`);
  for (const viewport of [{width: 800, height: 500}, {width: 500, height: 400}]) {
    await resize(page, viewport);
    const {screen, message, innerWidth, innerHeight} = await layoutOf(page);
    const what = `${viewport.width} x ${viewport.height}`;
    assert.match(message.text, /^Neplatny seed/, what);
    assert.equal(message.hidden, false, what);
    assert.equal(message.overflows, false, `${what}: the line overflows sideways`);
    assert.ok(message.box.left >= 0 && message.box.right <= innerWidth, what);
    assert.ok(message.box.bottom <= innerHeight + 0.5, what);
    assert.ok(screen.bottom <= message.box.top + 0.5, `${what}: the line covers the screen`);
    assert.ok(screen.left >= 0 && screen.right <= innerWidth && screen.top >= 0, what);
  }
  await closeCleanly(page);
});

test('in the ended state the key that starts the program again is kept from the browser', async () => {
  const page = await openMenu();
  await page.keyboard.press('KeyQ');
  await waitForState(page, 'ended');
  await page.evaluate(() => {
    window.prevented = {};
    window.addEventListener('keydown', (event) => {
      window.prevented[event.code] = event.defaultPrevented;
    });
  });
  await page.keyboard.press('Slash');
  await waitForState(page, 'waiting');
  assert.deepEqual(await page.evaluate(() => window.prevented), {Slash: true});
  await closeCleanly(page);
});

// What orvan-icon draws at `size`, as RGB bytes.
function drawnIcon(size, maskable = false) {
  const dir = mkdtempSync(join(tmpdir(), 'orvan-icon-'));
  try {
    execFileSync(iconExe, [...(maskable ? ['--maskable'] : []), String(size), join(dir, 'icon.png')]);
    return decodePng(readFileSync(join(dir, 'icon.png')));
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

test('the favicon and the manifest\'s icons are the desktop icon, and the screen has a name and a fallback text', async () => {
  const page = await openMenu();
  const links = await page.evaluate(async () => {
    const icon = document.querySelector('link[rel=icon]').href;
    const manifestUrl = document.querySelector('link[rel=manifest]').href;
    const manifest = await (await fetch(manifestUrl)).json();
    return {icon, manifest, manifestUrl};
  });
  const wanted = [{src: links.icon, sizes: '32x32'}].concat(
      links.manifest.icons.map((icon) => ({src: new URL(icon.src, links.manifestUrl).href,
                                           sizes: icon.sizes, purpose: icon.purpose})));
  assert.ok(wanted.some((icon) => icon.sizes === '512x512'), 'an icon of 512 x 512');
  assert.ok(wanted.some((icon) => icon.purpose === 'maskable'), 'a maskable icon');
  // Installed, the page may stand upright too: it has layouts for both.
  assert.ok([undefined, 'any'].includes(links.manifest.orientation), links.manifest.orientation);
  for (const {src, sizes, purpose} of wanted) {
    const response = await fetch(src);
    assert.equal(response.status, 200, src);
    assert.equal(response.headers.get('content-type'), 'image/png', src);
    const served = decodePng(Buffer.from(await response.arrayBuffer()));
    const size = Number(sizes.split('x')[0]);
    const maskable = purpose === 'maskable';
    const drawn = drawnIcon(size, maskable);
    assert.deepEqual([served.width, served.height], [size, size], src);
    assert.ok(served.rgb.equals(drawn.rgb), `${src} is not what orvan-icon draws`);
    if (maskable) {
      // A mask keeps at least the circle of 80% of the size: nothing drawn lies outside it.
      let lit = 0;
      for (let y = 0; y < size; ++y) {
        for (let x = 0; x < size; ++x) {
          const at = (y * size + x) * 3;
          if (served.rgb[at] + served.rgb[at + 1] + served.rgb[at + 2] === 0) continue;
          ++lit;
          assert.ok(Math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) <= 0.4 * size,
                    `${src}: (${x}, ${y}) lies outside the mask's circle`);
        }
      }
      assert.ok(lit > 0, `${src} is empty`);
    }
  }
  assert.match(links.manifest.display, /^(fullscreen|standalone)$/);

  const named = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return {label: canvas.getAttribute('aria-label'), role: canvas.getAttribute('role'),
            fallback: canvas.textContent};
  });
  assert.equal(named.role, 'img');
  assert.match(named.label, /Kolvar Orvan: the 640 x 480 game screen/);
  assert.match(named.fallback, /canvas/);
  await closeCleanly(page);
});

// Written from the help's design: each language's words for the players, the speed chart, the
// waiting screens and the page's keys.
const helpWords = {
  en: [/Player 1/, /Player 3/, /further right.*faster/, /any key/, /Enter/, /Alt\+Enter/, /\?/],
  cs: [/Hrac 1/, /Hrac 3/, /vpravo tim rychlejsi/, /libovolna klavesa/, /Enter/, /Alt\+Enter/],
};

test('the help stands beside the screen where it fits, in the browser\'s language, and switches language', async () => {
  for (const language of ['en', 'cs']) {
    const page = await openMenu('seed=1', language);
    await resize(page, {width: 1920, height: 1080});
    const {screen, help, innerWidth, innerHeight} = await layoutOf(page);
    assert.equal(help.place, 'beside', language);
    assert.equal(help.language, language);
    for (const word of helpWords[language]) assert.match(help.text, word, language);
    assert.ok(help.box.left >= screen.right, `${language}: the help over the screen`);
    assert.ok(help.box.right <= innerWidth && help.box.bottom <= innerHeight, language);
    assert.ok(help.box.top >= 0, language);
    assert.equal(screen.width, 1280, 'the screen keeps its whole factor beside the help');

    await page.click('#help button.language');
    const other = language === 'en' ? 'cs' : 'en';
    await page.waitForFunction((wanted) => document.getElementById('help').dataset.language ===
                                   wanted, {}, other);
    await page.reload();
    await waitForState(page, 'waiting');
    const again = await layoutOf(page);
    assert.equal(again.help.language, other, 'the choice lasts');
    for (const word of helpWords[other]) assert.match(again.help.text, word, other);
    await page.evaluate(() => localStorage.clear());
    await closeCleanly(page);
  }
});

test('where the help does not fit, ? and its button show it over the screen and hide it, and ? never reaches the game', async () => {
  const seed = 77;
  const page = await openMenu(`seed=${seed}`);
  await resize(page, {width: 1000, height: 700});
  assert.equal((await layoutOf(page)).help.place, 'hidden');
  await page.keyboard.press('KeyS');  // the colours screen waits for any key
  await waitForState(page, 'waiting');

  await page.keyboard.press('?');
  await settle(page);
  let layout = await layoutOf(page);
  assert.equal(layout.help.place, 'over');
  for (const word of helpWords.en) assert.match(layout.help.text, word);
  await page.keyboard.press('?');
  await settle(page);
  assert.equal((await layoutOf(page)).help.place, 'hidden');
  await page.click('#help-toggle');
  await settle(page);
  assert.equal((await layoutOf(page)).help.place, 'over');
  await page.click('#help-toggle');
  await settle(page);
  assert.equal((await layoutOf(page)).help.place, 'hidden');

  // Had a ? reached the keyboard, the colours screen would have started the game.
  assert.equal(await page.evaluate(() => document.getElementById('screen').dataset.state),
               'waiting');
  const expected = runHeadless(headlessExe, seed, '0 83\n');
  const {differing} = compareRgb(await canvasRgb(page), expected.screen.rgb, 640);
  assert.equal(differing, 0, 'the colours screen is still waiting');
  await closeCleanly(page);
});

// The page as the browser shows it, at `points` (CSS pixels): each one's RGB.
async function shownPixels(page, points) {
  const shot = await page.screenshot({encoding: 'base64', captureBeyondViewport: false});
  return page.evaluate(async (png, wanted) => {
    const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
    const drawn = new OffscreenCanvas(image.width, image.height).getContext('2d');
    drawn.drawImage(image, 0, 0);
    const ratio = image.width / window.innerWidth;
    return wanted.map(({x, y}) => [...drawn.getImageData(Math.floor(x * ratio), Math.floor(y * ratio), 1, 1).data.slice(0, 3)]);
  }, shot, points);
}

// WCAG's relative luminance of an sRGB colour.
function luminance([r, g, b]) {
  const linear = (c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
const contrast = (a, b) => (Math.max(luminance(a), luminance(b)) + 0.05) /
                           (Math.min(luminance(a), luminance(b)) + 0.05);

test('a frame outside the game\'s 640 x 480 pixels shows the screen\'s edge on the black page', async () => {
  const page = await openMenu();
  for (const viewport of [{width: 1000, height: 700}, {width: 1920, height: 1080}]) {
    await resize(page, viewport);
    const box = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().toJSON());
    const middle = {x: box.left + box.width / 2, y: box.top + box.height / 2};
    const outside = [{x: box.left - 0.5, y: middle.y}, {x: box.right + 0.5, y: middle.y},
                     {x: middle.x, y: box.top - 0.5}, {x: middle.x, y: box.bottom + 0.5}];
    for (const [i, colour] of (await shownPixels(page, outside)).entries()) {
      assert.ok(contrast(colour, [0, 0, 0]) >= 3, `${viewport.width}: side ${i} of the frame is ${colour}`);
    }
    const menu = runHeadless(headlessExe, 1, '');
    assert.equal(compareRgb(await canvasRgb(page), menu.screen.rgb, 640).differing, 0,
                 'the game\'s own pixels');
  }
  await closeCleanly(page);
});

const activeInHelp = (page) => page.evaluate(() => {
  const active = document.activeElement;
  return {inHelp: document.getElementById('help').contains(active),
          visible: active.matches(':focus-visible'), tag: active.tagName};
});

test('on laptop windows the help stands beside the screen, and its ? button reads at 4.5:1', async () => {
  const page = await openMenu();
  for (const viewport of [{width: 1280, height: 800}, {width: 1366, height: 768}]) {
    await resize(page, viewport);
    const {screen, help, innerWidth, innerHeight} = await layoutOf(page);
    const what = `${viewport.width}x${viewport.height}`;
    assert.equal(help.place, 'beside', what);
    assert.ok(help.box.left >= screen.right && help.box.right <= innerWidth, what);
    assert.ok(help.box.top >= 0 && help.box.bottom <= innerHeight, `${what}: ${JSON.stringify(help.box)}`);
    for (const word of helpWords.en) assert.match(help.text, word, what);
    const toggle = await page.$eval('#help-toggle', (button) => ({
      colour: getComputedStyle(button).color, shown: button.checkVisibility({visibilityProperty: true}),
    }));
    const rgb = toggle.colour.match(/\d+/g).slice(0, 3).map(Number);
    assert.ok(contrast(rgb, [0, 0, 0]) >= 4.5, `${what}: ? at ${contrast(rgb, [0, 0, 0])}:1`);
  }
  await closeCleanly(page);
});

test('? moves the keyboard into the help, Tab walks its controls with the focus shown, Esc leaves it; play puts a help over the screen away', async () => {
  const seed = 78;
  const page = await openMenu(`seed=${seed}`);
  await resize(page, {width: 1000, height: 700});
  await page.keyboard.press('?');
  await settle(page);
  assert.equal((await layoutOf(page)).help.place, 'over');
  assert.deepEqual(await activeInHelp(page), {inHelp: true, visible: true, tag: 'BUTTON'});
  const controls = await page.$$eval('#help button, #help input', (all) => all.length);
  const seen = new Set();
  for (let i = 0; i < controls + 2; ++i) {  // round past the last
    await page.keyboard.press('Tab');
    const now = await activeInHelp(page);
    assert.ok(now.inHelp && now.visible, `Tab ${i + 1} left the help: ${JSON.stringify(now)}`);
    seen.add(await page.evaluate(() => document.activeElement.id || document.activeElement.textContent));
  }
  for (const id of ['download-recording', 'link-recording', 'open-recording', 'load-keys', 'default-keys']) {
    assert.ok(seen.has(id), `Tab never reached ${id}: ${[...seen]}`);
  }
  await page.keyboard.press('Escape');
  await settle(page);
  assert.equal((await layoutOf(page)).help.place, 'hidden');
  assert.equal((await activeInHelp(page)).inHelp, false);
  // Neither Tab nor Esc reached the game: the menu waits as the runner's with no keys.
  assert.equal(compareRgb(await canvasRgb(page), runHeadless(headlessExe, seed, '').screen.rgb, 640).differing, 0);

  // S with the help over the screen starts the game and puts the help away.
  await page.keyboard.press('?');
  await page.keyboard.press('Escape');  // out of the help's controls, the help stays over
  await page.click('#help-toggle');
  await settle(page);
  assert.equal((await layoutOf(page)).help.place, 'over');
  await page.keyboard.press('KeyS');
  await waitForState(page, 'waiting');
  await settle(page);
  assert.equal((await layoutOf(page)).help.place, 'hidden', 'the help stays over the colours screen');
  assert.equal(compareRgb(await canvasRgb(page), runHeadless(headlessExe, seed, '0 83\n').screen.rgb, 640).differing, 0);

  // A replay opened from the help puts it away too.
  await page.keyboard.press('Escape');
  await page.click('#help-toggle');
  await settle(page);
  assert.equal((await layoutOf(page)).help.place, 'over');
  await page.evaluate(() => OrvanRecording.open(new TextEncoder().encode(
      '# Kolvar Orvan recording\nseed 5\nsize 640x480\n1 32\n2000 end\n')));
  await page.waitForFunction(() => document.getElementById('screen').dataset.mode === 'replay');
  await settle(page);
  assert.equal((await layoutOf(page)).help.place, 'hidden', 'the help stays over the replay');
  await closeCleanly(page);
});

test('the page has its landmarks, a level-one heading, no empty table header and a description', async () => {
  const page = await openMenu();
  await resize(page, {width: 1920, height: 1080});  // the help beside, its table shown
  const found = await page.evaluate(() => {
    const landmarks = 'main, aside, header, footer, nav, [role=region]';
    const outside = [...document.querySelectorAll('body *')].filter((element) =>
        element.getClientRects().length > 0 && !element.closest(landmarks) &&
        !['SCRIPT', 'A'].includes(element.tagName));
    return {
      mains: document.querySelectorAll('main').length,
      canvasInMain: document.querySelector('main #screen') !== null,
      headings: [...document.querySelectorAll('h1')].map((heading) => heading.textContent),
      emptyHeaders: [...document.querySelectorAll('th')].filter((th) => th.textContent.trim() === '').length,
      description: document.querySelector('meta[name=description]')?.content ?? '',
      outside: outside.map((element) => element.id || element.tagName),
      complementaryInMain: document.querySelector('main aside') !== null,
    };
  });
  assert.equal(found.mains, 1);
  assert.ok(found.canvasInMain, 'the screen is not in the main landmark');
  assert.ok(found.headings.includes('Kolvar Orvan'), `level-one headings: ${found.headings}`);
  assert.equal(found.emptyHeaders, 0, 'an empty table header');
  assert.match(found.description, /Kolvar Orvan/);
  assert.deepEqual(found.outside, [], 'content outside every landmark');
  assert.equal(found.complementaryInMain, false, 'the help is inside main');
  await closeCleanly(page);
});
