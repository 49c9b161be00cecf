// The page's benchmark: plays one-player games in headless Chromium at TickDelay 1, 10, 30 and
// 255 and reports ticks and frames per second of play, the CPU the page uses, the CPU of the
// menu waiting for a key, the time to the first screen and the size of the download; then, in
// rounds, an empty requestAnimationFrame loop, the menu waiting and a game at the default speed
// side by side, so the page's cost is read against the browser's own in the same run.
//   node tools/web_bench.mjs [--quick] [--check] [--cost] [--rounds N] [--site DIR]
// --quick plays shorter; --check compares with the targets and exits 1 when one is missed;
// --cost measures only the rounds side by side, --rounds how many (2 unless told).
import {existsSync} from 'node:fs';
import {resolve} from 'node:path';

import {launchBrowser, openPage, serveSite, waitForState} from '../tests/web/page_driver.mjs';
import {programBytes, ProgramTargetBytes} from './page_bytes.mjs';

const args = process.argv.slice(2);
const quick = args.includes('--quick');
const check = args.includes('--check');
const costOnly = args.includes('--cost');
// The value after `name`, or null when it is not given.
function valueOf(name) {
  const index = args.indexOf(name);
  if (index < 0) return null;
  if (args[index + 1] === undefined) {
    console.error(`web_bench: ${name} needs a value`);
    process.exit(2);
  }
  return args[index + 1];
}
const siteDir = resolve(valueOf('--site') ?? 'build-web/site');
const costRounds = Number(valueOf('--rounds') ?? 2);
if (!Number.isInteger(costRounds) || costRounds < 1) {
  console.error('web_bench: --rounds needs a whole number from 1');
  process.exit(2);
}
for (const [index, arg] of args.entries()) {
  const value = index > 0 && ['--site', '--rounds'].includes(args[index - 1]);
  if (!['--quick', '--check', '--cost', '--site', '--rounds'].includes(arg) && !value) {
    console.error(`web_bench: unknown argument '${arg}'`);
    process.exit(2);
  }
}

if (!existsSync(resolve(siteDir, 'orvan.wasm'))) {
  console.error(`web_bench: no page in ${siteDir} (scripts/web.sh --build makes it)`);
  process.exit(2);
}

const playSeconds = quick ? 2 : 8;
const delays = [1, 10, 30, 255];
const DefaultDelay = 30;
const KeyboardHolds = 14;  // keys typed in one go, fewer than the keyboard's 15

const costSeconds = quick ? 3 : 10;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const stats = (page) => page.evaluate(() => OrvanPage.stats());

async function cpuSeconds(session) {
  const {metrics} = await session.send('Performance.getMetrics');
  return metrics.find((metric) => metric.name === 'TaskDuration').value;
}

async function pressMany(page, key, count) {
  for (let done = 0; done < count; done += KeyboardHolds) {
    for (let i = done; i < Math.min(count, done + KeyboardHolds); ++i) await page.keyboard.press(key);
    await waitForState(page, 'waiting');
  }
}

async function setTickDelay(page, delay) {
  if (delay < DefaultDelay) await pressMany(page, 'NumpadMultiply', DefaultDelay - delay);
  if (delay > DefaultDelay) await pressMany(page, 'NumpadDivide', delay - DefaultDelay);
}

// Plays games back to back (a crash: Enter, S, any key) for the play time given.
async function play(page, session, delay) {
  await page.keyboard.press('KeyS');
  await waitForState(page, 'waiting');
  await page.keyboard.press('Space');
  const start = await stats(page);
  const startCpu = await cpuSeconds(session);
  const startWall = performance.now();
  while (performance.now() - startWall < playSeconds * 1000) {
    await sleep(50);
    const state = await page.evaluate(() => document.getElementById('screen').dataset.state);
    if (state === 'waiting') {
      for (const key of ['Enter', 'KeyS', 'Space']) await page.keyboard.press(key);
    }
  }
  const end = await stats(page);
  const cpu = (await cpuSeconds(session)) - startCpu;
  const wall = (performance.now() - startWall) / 1000;
  const ticks = end.ticks - start.ticks;
  const seconds = end.tickSeconds - start.tickSeconds;
  return {
    delay,
    ticks,
    ticksPerSecond: ticks / seconds,
    framesPerSecond: (end.frames - start.frames) / seconds,
    cpu: cpu / wall,
  };
}

async function measureSpeed(browser, site, delay) {
  const page = await openPage(browser, `${site.url}?seed=${1000 + delay}`);
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  await waitForState(page, 'waiting');
  await setTickDelay(page, delay);
  const result = await play(page, session, delay);
  await page.close();
  return result;
}

async function measureMenu(browser, site) {
  const page = await openPage(browser, `${site.url}?seed=1`);
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  await waitForState(page, 'waiting');
  const first = await stats(page);
  await sleep(500);  // the load's own work settles
  const cpuBefore = await cpuSeconds(session);
  const framesBefore = await page.evaluate(() => OrvanPage.framesDrawn());
  const seconds = quick ? 2 : 5;
  await sleep(seconds * 1000);
  const cpu = ((await cpuSeconds(session)) - cpuBefore) / seconds;
  const framesWhileWaiting = (await page.evaluate(() => OrvanPage.framesDrawn())) - framesBefore;
  await page.close();
  return {firstFrameMs: first.firstFrameMs, cpu, framesWhileWaiting};
}

// The renderer's CPU, in seconds a second, over `seconds` once the page's own start has settled.
async function cpuWhile(page, seconds) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  await sleep(500);
  const before = await cpuSeconds(session);
  await sleep(seconds * 1000);
  return ((await cpuSeconds(session)) - before) / seconds;
}

// Where the page places its canvas, in CSS pixels, once it shows the menu.
async function canvasPlacement(browser, site) {
  const page = await openPage(browser, `${site.url}?seed=1`);
  await waitForState(page, 'waiting');
  const placement = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return {left: box.left, top: box.top, width: box.width, height: box.height,
            canvasWidth: canvas.width, canvasHeight: canvas.height};
  });
  await page.close();
  return placement;
}

// What the browser spends on a page that only asks for every animation frame: a canvas of the
// game's size, placed and scaled as the game's, drawn once.
async function emptyLoopCpu(browser, placement) {
  const page = await browser.newPage();
  const {left, top, width, height, canvasWidth, canvasHeight} = placement;
  await page.setContent(
      '<body style="margin:0;background:#000">' +
      `<canvas width="${canvasWidth}" height="${canvasHeight}" style="position:absolute;` +
      `left:${left}px;top:${top}px;width:${width}px;height:${height}px;` +
      'image-rendering:pixelated"></canvas><script>' +
      "document.querySelector('canvas').getContext('2d', {alpha: false});" +
      'function frame() { requestAnimationFrame(frame); } frame();</script>');
  const cpu = await cpuWhile(page, costSeconds);
  await page.close();
  return cpu;
}

async function menuCpu(browser, site) {
  const page = await openPage(browser, `${site.url}?seed=1`);
  await waitForState(page, 'waiting');
  const cpu = await cpuWhile(page, costSeconds);
  await page.close();
  return cpu;
}

// A one-player game at the default speed; the worm is left to run its straight course.
async function gameCpu(browser, site) {
  const page = await openPage(browser, `${site.url}?seed=12`);
  await waitForState(page, 'waiting');
  await page.keyboard.press('KeyS');
  await waitForState(page, 'waiting');
  await page.keyboard.press('Space');
  const start = await stats(page);
  const cpu = await cpuWhile(page, costSeconds);
  const end = await stats(page);
  const state = await page.evaluate(() => document.getElementById('screen').dataset.state);
  await page.close();
  // A crash before the end leaves a result waiting: that round measured the wrong thing.
  return {cpu, ticks: end.ticks - start.ticks, stillPlaying: state === 'running'};
}

// The speeds of play, the menu waiting, the first screen and the download, with their misses.
async function speedsAndMenu(browser, site, misses) {
  const size = programBytes(siteDir);
  const menu = await measureMenu(browser, site);
  console.log('| TickDelay | ticks | ticks/s | of 1000/TickDelay | frames/s | CPU s/s |');
  console.log('|---|---|---|---|---|---|');
  for (const delay of delays) {
    const speed = await measureSpeed(browser, site, delay);
    const nominal = 1000 / delay;
    const share = speed.ticksPerSecond / nominal;
    console.log(`| ${delay} | ${Math.round(speed.ticks)} | ${speed.ticksPerSecond.toFixed(1)} | ` +
                `${share.toFixed(3)} | ${speed.framesPerSecond.toFixed(1)} | ${speed.cpu.toFixed(3)} |`);
    if (share < 0.99) misses.push(`ticks/s at TickDelay ${delay}: ${share.toFixed(3)} of nominal`);
    const framesWanted = delay <= 16 ? 55 : 0.95 * speed.ticksPerSecond;
    if (speed.framesPerSecond < framesWanted)
      misses.push(`frames/s at TickDelay ${delay}: ${speed.framesPerSecond.toFixed(1)}`);
  }
  console.log(`Menu waiting for a key: ${(menu.cpu * 100).toFixed(2)}% of a core, ` +
              `${menu.framesWhileWaiting} frames drawn; first screen ${menu.firstFrameMs.toFixed(0)} ms ` +
              `after the page began loading; orvan.js + orvan.wasm ${(size / 1024).toFixed(1)} KB gzipped`);
  if (menu.cpu > 0.02) misses.push(`menu CPU ${(menu.cpu * 100).toFixed(2)}%`);
  if (menu.framesWhileWaiting > 0) misses.push(`${menu.framesWhileWaiting} frames drawn in the menu`);
  if (menu.firstFrameMs > 500) misses.push(`first screen after ${menu.firstFrameMs.toFixed(0)} ms`);
  if (size > ProgramTargetBytes) misses.push(`download of ${(size / 1024).toFixed(1)} KB`);

}

const site = await serveSite(siteDir);
const chromium = await launchBrowser();
const misses = [];
try {
  if (!costOnly) await speedsAndMenu(chromium.browser, site, misses);
  console.log('');
  console.log(`| round | empty rAF loop % | menu waiting % | game at TickDelay ${DefaultDelay} % | ` +
              'game / empty loop |');
  console.log('|---|---|---|---|---|');
  const placement = await canvasPlacement(chromium.browser, site);
  const ratios = [];
  for (let round = 1; round <= costRounds; ++round) {
    const empty = await emptyLoopCpu(chromium.browser, placement);
    const waiting = await menuCpu(chromium.browser, site);
    const game = await gameCpu(chromium.browser, site);
    const ratio = game.cpu / empty;
    ratios.push(ratio);
    const note = game.stillPlaying ? '' : ' (the game ended early)';
    console.log(`| ${round} | ${(empty * 100).toFixed(2)} | ${(waiting * 100).toFixed(2)} | ` +
                `${(game.cpu * 100).toFixed(2)}${note} | ${ratio.toFixed(2)} |`);
  }
  // The median round: one round disturbed by the machine's other work does not decide.
  const sorted = [...ratios].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  const median = sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  console.log(`Median of ${costRounds} rounds: the game costs ${median.toFixed(2)}x the empty loop`);
  if (median > 1.2) misses.push(`the game costs ${median.toFixed(2)}x the empty loop (median)`);
} finally {
  await chromium.close();
  site.close();
}

if (check) {
  for (const miss of misses) console.log(`missed: ${miss}`);
  console.log(misses.length === 0 ? 'All targets met.' : `${misses.length} targets missed.`);
  process.exit(misses.length === 0 ? 0 : 1);
}
