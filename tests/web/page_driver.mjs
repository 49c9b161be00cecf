// What the browser tests and the browser benchmark share: the site served on 127.0.0.1, a
// headless browser (Chromium, or Firefox through WebDriver BiDi), the page's state, its canvas
// pixels and the headless runner's screens to compare.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {basename, dirname, extname, join, normalize, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {inflateSync} from 'node:zlib';

import puppeteer from 'puppeteer-core';
import {after, before} from 'node:test';

// Where the tests find the page and the headless runner: ORVAN_SITE and ORVAN_HEADLESS, else the
// build folders' usual places.
export const siteDir = resolve(process.env.ORVAN_SITE ?? 'build-web/site');
export const headlessExe = resolve(process.env.ORVAN_HEADLESS ?? 'build/tools/orvan-headless');

// Which browser the tests drive: ORVAN_BROWSER=chromium (the default) or firefox.
export const browserName = process.env.ORVAN_BROWSER ?? 'chromium';
if (!['chromium', 'firefox'].includes(browserName))
  throw new Error(`ORVAN_BROWSER=${browserName}: chromium or firefox`);
export const inFirefox = browserName === 'firefox';

// The skip of a test that needs what Firefox's WebDriver BiDi lacks, naming what: a test's
// `skip` option (false in Chromium).
export const firefoxLacks = (what) => (inFirefox ? `firefox: ${what}` : false);

// The browser's program: ORVAN_CHROMIUM or ORVAN_FIREFOX, else the first of its usual names on
// PATH. Puppeteer never fetches one.
function browserExecutable() {
  const [variable, names] = inFirefox ? ['ORVAN_FIREFOX', ['firefox-esr', 'firefox']] :
                                        ['ORVAN_CHROMIUM', ['chromium', 'chromium-browser']];
  if (process.env[variable]) return process.env[variable];
  for (const dir of (process.env.PATH ?? '').split(':').filter(Boolean)) {
    for (const name of names) {
      const path = join(dir, name);
      if (existsSync(path)) return path;
    }
  }
  throw new Error(`no ${names.join(' or ')} on PATH; set ${variable}`);
}

// The site served and a browser launched once for a file's tests and closed after them: the
// object returned holds them (`site`, `chromium` — the launched browser, Firefox too under
// ORVAN_BROWSER=firefox — and with `{downloads: true}` the browser's caught `downloads`)
// while its tests run. `{touch: true}` gives Firefox a touch screen; Chromium emulates one page
// by page.
export function siteAndBrowser({downloads = false, touch = false} = {}) {
  const shared = {site: null, chromium: null, downloads: null};
  before(async () => {
    shared.site = await serveSite(siteDir);
    shared.chromium = await launchBrowser({touch});
    if (downloads) shared.downloads = await catchDownloads(shared.chromium.browser);
  });
  after(async () => {
    shared.downloads?.close();
    await shared.chromium?.close();
    shared.site?.close();
  });
  return shared;
}

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves the files of `siteDir` and nothing outside it, on a free port of 127.0.0.1; `requests`
// lists every request's path and what it was for (Sec-Fetch-Dest), in order.
export async function serveSite(siteDir) {
  const requests = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    requests.push({path, dest: request.headers['sec-fetch-dest'] ?? ''});
    const file = normalize(join(siteDir, path === '/' ? 'index.html' : path));
    try {
      if (!file.startsWith(siteDir)) throw new Error('outside the site');
      const body = readFileSync(file);
      response.writeHead(200, {'Content-Type': contentTypes[extname(file)] ?? 'text/plain'});
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const close = () => {
    server.close();
    server.closeAllConnections();
  };
  return {url: `http://127.0.0.1:${server.address().port}/`, close, requests};
}

// Why this machine cannot make network namespaces for a test; false when it can.
export function namespacesMissing() {
  if (process.getuid() !== 0) return 'network namespaces need root';
  try {
    execFileSync('ip', ['netns', 'list'], {stdio: 'ignore'});
  } catch (missing) {
    return '`ip netns` is not available here';
  }
  return false;
}

// Firefox's prefs for a touch screen as its primary pointer: BiDi emulates none.
const firefoxTouchPrefs = {
  'dom.maxtouchpoints.testing.value': 5,
  'dom.w3c_touch_events.enabled': 1,
  'ui.primaryPointerCapabilities': 1,  // coarse, no hover
};

// The headless browser, in a profile of its own that is removed afterwards. Pages opened in it
// by openPage make no WebRTC connections (they would gather candidates and announce them on
// the machine's real network), unless `webrtc`: then only in a network namespace of the test's
// own, with Chromium's switches `args` beyond these. `namespace`: Chromium runs inside that
// network namespace (`ip netns exec`) and is spoken to over a pipe, as its DevTools port would
// be on the namespace's own loopback.
export async function launchBrowser({touch = false, webrtc = false, args: extraArgs = [],
                                     namespace = ''} = {}) {
  const profile = mkdtempSync(join(tmpdir(), `orvan-${browserName}-`));
  const options = {executablePath: browserExecutable(), headless: true,
                   defaultViewport: {width: 1280, height: 1024}};
  let wrapper = '';
  if (namespace) {
    if (inFirefox) throw new Error('firefox: spoken to over its own port only, not a pipe');
    wrapper = mkdtempSync(join(tmpdir(), 'orvan-netns-'));
    const launcher = join(wrapper, 'chromium');
    writeFileSync(launcher, `#!/bin/sh\nexec ip netns exec '${namespace}' '${options.executablePath}' "$@"\n`,
                  {mode: 0o755});
    Object.assign(options, {executablePath: launcher, pipe: true});
  }
  let browser;
  if (inFirefox) {
    browser = await puppeteer.launch({...options, browser: 'firefox', userDataDir: profile,
                                      extraPrefsFirefox: touch ? firefoxTouchPrefs : {}});
  } else {
    const args = [
      '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
      ...extraArgs,
    ];
    // Chromium's sandbox cannot start as root; only then is it turned off.
    if (process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({...options, args});
  }
  withoutWebRtc.set(browser, !webrtc);
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
      if (wrapper) rmSync(wrapper, {recursive: true, force: true});
    },
  };
}

const withoutWebRtc = new WeakMap();  // browser -> its pages lack RTCPeerConnection

export async function openPage(browser, url) {
  const page = await browser.newPage();
  if (withoutWebRtc.get(browser)) {
    await page.evaluateOnNewDocument(() => { delete window.RTCPeerConnection; });
  }
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  page.errors = errors;
  return page;
}

// Waits until the canvas's data-state is `state` (the program blocks on a key, or has ended).
export async function waitForState(page, state, timeout = 20000) {
  await page.waitForFunction(
      (wanted) => document.getElementById('screen').dataset.state === wanted, {timeout}, state);
}

export async function canvasData(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return {
      state: canvas.dataset.state,
      exitCode: canvas.dataset.exitCode,
      clockMs: canvas.dataset.clockMs,
      message: document.getElementById('message').hidden ? '' :
                                                           document.getElementById('message').textContent,
    };
  });
}

// The canvas's backing pixels as RGB bytes, row by row.
export async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4)
      text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// An 8-bit RGB PNG as the runner writes it: width, height and RGB bytes row by row.
export function decodePng(bytes) {
  let offset = 8;
  let width = 0;
  let height = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error('not 8-bit RGB');
    }
    if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    if (raw[y * (stride + 1)] !== 0) throw new Error('filtered PNG rows are not expected');
    raw.copy(rgb, y * stride, y * (stride + 1) + 1, (y + 1) * (stride + 1));
  }
  return {width, height, rgb};
}

// The headless runner's last screen and last line for the same seed and key script (and more
// options, such as --bot).
export function runHeadless(headlessExe, seed, script, options = []) {
  const dir = mkdtempSync(join(tmpdir(), 'orvan-headless-'));
  try {
    const png = join(dir, 'screen.png');
    let output;
    try {
      output = execFileSync(headlessExe, ['--seed', String(seed), ...options, '--png', png, '-'],
                            {input: script, encoding: 'utf8'});
    } catch (failed) {
      output = failed.stdout;  // the exit status is the program's exit code
    }
    return {screen: decodePng(readFileSync(png)), lastLine: output.trim().split('\n').pop()};
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// How many pixels differ, and where the first one is.
export function compareRgb(actual, expected, width) {
  let differing = 0;
  let first = null;
  for (let i = 0; i < expected.length; i += 3) {
    if (actual[i] === expected[i] && actual[i + 1] === expected[i + 1] &&
        actual[i + 2] === expected[i + 2])
      continue;
    ++differing;
    if (first === null) first = {x: (i / 3) % width, y: Math.floor(i / 3 / width)};
  }
  return {differing, first};
}

// The screen's box in CSS pixels, the device pixel ratio, and the help's and message's places.
export async function layoutOf(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const rect = element.getBoundingClientRect();
      return {left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom,
              width: rect.width, height: rect.height};
    };
    const help = document.getElementById('help');
    const message = document.getElementById('message');
    return {
      ratio: window.devicePixelRatio,
      innerWidth: window.innerWidth,
      innerHeight: window.innerHeight,
      screen: box(document.getElementById('screen')),
      help: {place: help.dataset.place, language: help.dataset.language, box: box(help),
             text: help.hidden ? '' : help.innerText},
      message: {hidden: message.hidden, box: box(message), text: message.textContent,
                overflows: message.scrollWidth > message.clientWidth},
    };
  });
}

// Resolves after the page has drawn two more frames: every task a key press queued has run.
export async function settle(page) {
  await page.evaluate(() => new Promise((done) => {
    requestAnimationFrame(() => requestAnimationFrame(done));
  }));
}

// The site served by scripts/web_server.py, as scripts/web.sh serves it, on a free port.
export async function startWebServer(siteDir) {
  const script = resolve(dirname(fileURLToPath(import.meta.url)), '../../scripts/web_server.py');
  const server = spawn('python3', [script, '--port', '0', siteDir],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  const url = await new Promise((found, failed) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /at (http:\/\/\S+\/)/.exec(text);
      if (match) found(match[1]);
    });
    server.on('exit', (code) => failed(new Error(`web_server.py ended with ${code}`)));
  });
  return {url, close: () => server.kill()};
}

// The browser's downloads, kept in a folder of their own: next() gives the next one finished,
// with the name the page gave it and its bytes, or fails after `timeout` ms.
export async function catchDownloads(browser, timeout = 30000) {
  const dir = mkdtempSync(join(tmpdir(), 'orvan-downloads-'));
  const finished = [];
  let wake = null;
  const done = (name, path) => {
    finished.push({name, bytes: readFileSync(path)});
    rmSync(path, {force: true});  // a later download of the same name keeps its name
    if (wake) wake();
  };
  const names = new Map();
  if (inFirefox) {
    // WebDriver BiDi: the download's name when it begins, its file when it ends.
    const connection = browser.connection;
    await connection.send('browser.setDownloadBehavior',
                          {downloadBehavior: {type: 'allowed', destinationFolder: dir}});
    connection.on('browsingContext.downloadWillBegin',
                  (event) => names.set(event.navigation, event.suggestedFilename));
    connection.on('browsingContext.downloadEnd', (event) => {
      if (event.status !== 'complete') return;
      done(names.get(event.navigation) ?? basename(event.filepath), event.filepath);
    });
  } else {
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior',
                       {behavior: 'allowAndName', downloadPath: dir, eventsEnabled: true});
    session.on('Browser.downloadWillBegin', (event) => names.set(event.guid, event.suggestedFilename));
    session.on('Browser.downloadProgress', (event) => {
      if (event.state === 'completed') done(names.get(event.guid), join(dir, event.guid));
    });
  }
  let taken = 0;
  return {
    async next() {
      const deadline = Date.now() + timeout;
      while (finished.length <= taken) {
        const left = deadline - Date.now();
        if (left <= 0) throw new Error(`no download finished in ${timeout} ms`);
        let timer;
        await new Promise((woken) => {
          wake = woken;
          timer = setTimeout(woken, left);
        });
        clearTimeout(timer);  // a timer left behind would hold the test file open
      }
      return finished[taken++];
    },
    close() {
      rmSync(dir, {recursive: true, force: true});
    },
  };
}

// The headless runner's last screen and last line for a recording (its own seed and size).
export function replayHeadless(headlessExe, recording) {
  const dir = mkdtempSync(join(tmpdir(), 'orvan-headless-'));
  try {
    const png = join(dir, 'screen.png');
    const file = join(dir, 'recording.txt');
    writeFileSync(file, recording);
    let output;
    try {
      output = execFileSync(headlessExe, ['--png', png, file], {encoding: 'utf8'});
    } catch (failed) {
      output = failed.stdout;
    }
    return {screen: decodePng(readFileSync(png)), lastLine: output.trim().split('\n').pop()};
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// Resolves with the first line a child writes to its standard output, or fails after `ms`.
// orvan-server (`serverExe`) on a free port of loopback serving the page's folder, and its
// address once it said it, within `ms`.
export async function startRoomServer(serverExe, ms) {
  const server = spawn(serverExe, ['--port', '0', '--site', siteDir],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  return {server, url: await firstLine(server, ms)};
}

export function firstLine(child, ms) {
  return new Promise((found, failed) => {
    let text = '';
    const timer = setTimeout(() => failed(new Error(`no line in ${ms} ms`)), ms);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const end = text.indexOf('\n');
      if (end >= 0) {
        clearTimeout(timer);
        found(text.slice(0, end));
      }
    });
    child.on('exit', (code) => failed(new Error(`ended with ${code} before its first line`)));
  });
}

// Resolves with a child's exit code and its standard output, or fails after `ms`.
export function exited(child, ms) {
  return new Promise((done, failed) => {
    let text = '';
    child.stdout.on('data', (chunk) => { text += chunk; });
    const timer = setTimeout(() => failed(new Error(`still running after ${ms} ms`)), ms);
    child.on('exit', (code) => {
      clearTimeout(timer);
      done({code, output: text});
    });
  });
}

// From a room's result, the host page's Enter goes back to the menu, on its grey, after a moment
// of play's time in which a key would be left out; there Q ends the program on every machine.
// Keys reach only the page in front, as on a desktop.
export async function quitFromResult(host, timeout = 30000) {
  await host.bringToFront();
  await host.keyboard.press('Enter');
  await host.waitForFunction(() => {
    const canvas = document.getElementById('screen');
    const corner = canvas.getContext('2d').getImageData(0, 0, 1, 1).data;
    return canvas.dataset.state === 'waiting' && corner[0] + corner[1] + corner[2] > 0;
  }, {timeout, polling: 50});
  await host.keyboard.press('KeyQ');
}

// The text a copy without the Clipboard API leaves selected whole in its field, once the line
// says so (on the clipboard, where the older copy command took it; else to copy by hand).
export async function copiedByHand(page) {
  await page.waitForFunction(() => document.getElementById('copy-field')?.value, {timeout: 20000});
  const {value, start, end, focused, message} = await page.$eval('#copy-field', (field) => ({
    value: field.value, start: field.selectionStart, end: field.selectionEnd,
    focused: document.activeElement === field,
    message: document.getElementById('message').textContent,
  }));
  assert.deepEqual([start, end, focused], [0, value.length, true], 'the copied text is not selected');
  assert.match(message, /(is on the clipboard|is selected in the field by the button: copy it)/);
  return value;
}
