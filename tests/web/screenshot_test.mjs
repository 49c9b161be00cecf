// The page's screenshot key in a headless browser: Print Screen downloads the screen as a PNG of
// 640 x 480, one image pixel per game pixel, equal to the headless runner's screen, and never
// reaches the game's keyboard: a run with screenshots between its keys ends as without them.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {
  canvasRgb, compareRgb, headlessExe, inFirefox, openPage, replayHeadless, runHeadless, settle,
  siteAndBrowser, waitForState,
} from './page_driver.mjs';

const shared = siteAndBrowser({downloads: true});

// A PNG's size and RGB pixels, decoded by the browser's own image decoder.
async function decodedByBrowser(page, bytes) {
  return page.evaluate(async (base64) => {
    const binary = atob(base64);
    const data = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) data[i] = binary.charCodeAt(i);
    const bitmap = await createImageBitmap(new Blob([data], {type: 'image/png'}));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let rgb = '';
    for (let i = 0; i < rgba.length; i += 4) rgb += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return {width: bitmap.width, height: bitmap.height, rgb: btoa(rgb)};
  }, bytes.toString('base64'));
}

// Print Screen as the keyboard types it. WebDriver's keys have no Print Screen, so in Firefox
// the page gets the events the key would give it.
async function pressPrintScreen(page) {
  if (!inFirefox) return page.keyboard.press('PrintScreen');
  await page.evaluate(() => {
    for (const type of ['keydown', 'keyup']) {
      document.body.dispatchEvent(new KeyboardEvent(
          type, {key: 'PrintScreen', code: 'PrintScreen', keyCode: 44, bubbles: true, cancelable: true}));
    }
  });
}

async function screenshot(page) {
  await pressPrintScreen(page);
  const shot = await shared.downloads.next();
  assert.match(shot.name, /^orvan-\d{8}-\d{6}\.png$/);
  const decoded = await decodedByBrowser(page, shot.bytes);
  return {width: decoded.width, height: decoded.height, rgb: Buffer.from(decoded.rgb, 'base64')};
}

test('Print Screen saves the screen as headless draws it, and the game never sees the key', async () => {
  const seed = 31;
  const page = await openPage(shared.chromium.browser, `${shared.site.url}?seed=${seed}`);
  await waitForState(page, 'waiting');
  const menu = await screenshot(page);
  assert.deepEqual([menu.width, menu.height], [640, 480]);
  const headlessMenu = runHeadless(headlessExe, seed, '');
  assert.equal(compareRgb(menu.rgb, headlessMenu.screen.rgb, 640).differing, 0, 'menu');

  await page.keyboard.press('KeyS');  // the colours screen starts the game on any key
  await waitForState(page, 'waiting');
  const colours = await screenshot(page);
  await screenshot(page);
  await settle(page);
  assert.equal(await page.evaluate(() => document.getElementById('screen').dataset.state),
               'waiting', 'a Print Screen started the game');
  const headlessColours = runHeadless(headlessExe, seed, '0 83\n');
  assert.equal(compareRgb(colours.rgb, headlessColours.screen.rgb, 640).differing, 0, 'colours');

  // Screenshots between the game's keys: the recording holds only the game's keys, and the
  // game ends as its headless replay does.
  await page.keyboard.press(' ');
  for (const key of ['Numpad8', 'PrintScreen', 'Numpad6', 'PrintScreen', 'Numpad2']) {
    await new Promise((done) => setTimeout(done, 120));
    if (key !== 'PrintScreen') {
      await page.keyboard.press(key);
      continue;
    }
    await pressPrintScreen(page);
    await shared.downloads.next();
  }
  await waitForState(page, 'waiting', 60000);
  await page.evaluate(() => document.getElementById('download-recording').click());
  const recording = (await shared.downloads.next()).bytes;
  const keys = recording.toString('utf8').split('\n').filter((line) => /^\d+ \d+/.test(line));
  assert.deepEqual(keys.map((line) => line.split(' ')[1]), ['115', '32', '56', '54', '50']);
  const played = replayHeadless(headlessExe, recording);
  assert.equal(compareRgb(await canvasRgb(page), played.screen.rgb, 640).differing, 0, 'result');
  const result = await screenshot(page);
  assert.equal(compareRgb(result.rgb, played.screen.rgb, 640).differing, 0, 'result shot');
  assert.deepEqual(page.errors, []);
  await page.close();
});
