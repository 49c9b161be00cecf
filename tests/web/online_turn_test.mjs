// Pages behind routers that keep them from reaching each other meet through a TURN server: two
// pages in namespaces of their own, each with a route to the server's and coturn's namespaces
// alone (never to the other page), open their data channel through coturn with the credentials
// orvan-server handed them, their connections forced onto relayed candidates; the key messages'
// time over it is printed. A page given credentials that expired gets no relay from coturn: the
// channels are given up and the room plays over the server's relay.
//
// coturn runs on the configuration shipped in data/turnserver.conf, its secret and addresses
// filled in. Needs root, `ip netns` and Debian's coturn; skipped otherwise, and in Firefox
// (a browser in another namespace is driven over a pipe, which Firefox's driver lacks).
import assert from 'node:assert/strict';
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import {createHmac} from 'node:crypto';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import {canvasData, firefoxLacks, firstLine, launchBrowser, siteDir} from './page_driver.mjs';

const serverExe = resolve(process.env.ORVAN_SERVER ?? 'build/server/orvan-server');
const shippedConf = join(dirname(fileURLToPath(import.meta.url)), '../../data/turnserver.conf');
const Wait = 30000;  // the longest any one state may take to come, on a loaded machine
// How long a channel that never opens takes to be given up: its first try and three more, each
// 5 s, after pauses of 0.5, 1 and 2 s.
const GiveUpMs = 4 * 5000 + 500 + 1000 + 2000;
const Secret = 'a secret the test shares between orvan-server and coturn';

// Addresses outside the private ranges the shipped configuration keeps coturn from relaying to.
const Net = {server: '198.18.1', turn: '198.18.2', a: '198.18.3', b: '198.18.4'};
const TurnUrl = `turn:${Net.turn}.2:3478`;

function cannot() {
  const firefox = firefoxLacks('a browser in another namespace is driven over a pipe');
  if (firefox) return firefox;
  if (process.getuid() !== 0) return 'network namespaces need root';
  if (spawnSync('ip', ['netns', 'list']).status !== 0) return '`ip netns` is not available here';
  if (spawnSync('sh', ['-c', 'command -v turnserver']).status !== 0) {
    return 'coturn is not installed (Debian\'s coturn)';
  }
  return false;
}
const skip = cannot();

// A hub that forwards between the others: each leaf is LEAF.2 on its own /24, the hub LEAF.1.
// The server and coturn route everything through the hub; a page has routes to those two alone.
const prefix = `orvturn${process.pid}`;
const namespaces = {hub: `${prefix}h`, server: `${prefix}s`, turn: `${prefix}t`, a: `${prefix}a`,
                    b: `${prefix}b`};

function networkUp() {
  const ip = (...words) => execFileSync('ip', words);
  for (const ns of Object.values(namespaces)) {
    ip('netns', 'add', ns);
    ip('-n', ns, 'link', 'set', 'lo', 'up');
  }
  execFileSync('ip', ['netns', 'exec', namespaces.hub, 'sysctl', '-qw', 'net.ipv4.ip_forward=1']);
  for (const [leaf, net] of Object.entries(Net)) {
    const ns = namespaces[leaf];
    ip('link', 'add', `to${leaf}`, 'netns', namespaces.hub, 'type', 'veth', 'peer', 'name', 'tohub',
       'netns', ns);
    ip('-n', namespaces.hub, 'addr', 'add', `${net}.1/24`, 'dev', `to${leaf}`);
    ip('-n', namespaces.hub, 'link', 'set', `to${leaf}`, 'up');
    ip('-n', ns, 'addr', 'add', `${net}.2/24`, 'dev', 'tohub');
    ip('-n', ns, 'link', 'set', 'tohub', 'up');
    const reached = leaf === 'a' || leaf === 'b' ? [`${Net.server}.0/24`, `${Net.turn}.0/24`]
                                                 : ['default'];
    for (const to of reached) ip('-n', ns, 'route', 'add', to, 'via', `${net}.1`);
  }
}

function networkDown() {
  const left = execFileSync('ip', ['netns', 'list'], {encoding: 'utf8'});
  for (const ns of Object.values(namespaces)) {
    if (!new RegExp(`^${ns}( |$)`, 'm').test(left)) continue;
    for (const pid of execFileSync('ip', ['netns', 'pids', ns], {encoding: 'utf8'}).split(/\s+/)) {
      if (pid) try { process.kill(Number(pid), 'SIGKILL'); } catch { /* gone already */ }
    }
    execFileSync('ip', ['netns', 'del', ns]);
  }
}

// Every connection the page makes takes relayed candidates alone, and each key message ('K')
// sent over a channel and the first copy of each that came over one are noted with the moment,
// on the clock the pages share (the machine's), by their bytes.
function relayedAndTimed() {
  const Real = window.RTCPeerConnection;
  window.RTCPeerConnection = function (config) {
    return new Real({...config, iceTransportPolicy: 'relay'});
  };
  window.RTCPeerConnection.prototype = Real.prototype;
  window.keysSent = new Map();
  window.keysCame = new Map();
  const now = () => performance.timeOrigin + performance.now();
  const keyOf = (bytes) => (bytes[0] === 0x4b ? bytes.join(',') : '');
  const send = RTCDataChannel.prototype.send;
  RTCDataChannel.prototype.send = function (data) {
    const key = ArrayBuffer.isView(data)
        ? keyOf(new Uint8Array(data.buffer, data.byteOffset, data.byteLength)) : '';
    if (key && !window.keysSent.has(key)) window.keysSent.set(key, now());
    return send.call(this, data);
  };
  const create = Real.prototype.createDataChannel;
  Real.prototype.createDataChannel = function (...args) {
    const channel = create.apply(this, args);
    channel.addEventListener('message', (event) => {
      const key = event.data instanceof ArrayBuffer ? keyOf(new Uint8Array(event.data)) : '';
      if (key && !window.keysCame.has(key)) window.keysCame.set(key, now());
    });
    return channel;
  };
}

const shared = {dir: '', server: null, turn: null, turnLog: '', url: '', browsers: {}};

before(async () => {
  if (skip) return;
  shared.dir = mkdtempSync(join(tmpdir(), 'orvan-turn-'));
  networkDown();
  networkUp();
  for (const [from, to] of [['a', 'b'], ['b', 'a']]) {
    const route = spawnSync('ip', ['-n', namespaces[from], 'route', 'get', `${Net[to]}.2`]);
    assert.notEqual(route.status, 0, `page ${from} has a way to page ${to}`);
  }
  const secretFile = join(shared.dir, 'secret');
  writeFileSync(secretFile, `${Secret}\n`);
  const conf = join(shared.dir, 'turnserver.conf');
  const shipped = readFileSync(shippedConf, 'utf8');
  assert.match(shipped, /^static-auth-secret=/m);
  writeFileSync(conf, shipped.replace(/^static-auth-secret=.*$/m, `static-auth-secret=${Secret}`) +
                      [`listening-ip=${Net.turn}.2`, `relay-ip=${Net.turn}.2`,
                       `pidfile=${join(shared.dir, 'turnserver.pid')}`,
                       `userdb=${join(shared.dir, 'turndb')}`, 'log-file=stdout', ''].join('\n'));
  shared.turn = spawn('ip', ['netns', 'exec', namespaces.turn, 'turnserver', '-c', conf],
                      {stdio: ['ignore', 'pipe', 'pipe']});
  for (const out of [shared.turn.stdout, shared.turn.stderr]) {
    out.on('data', (chunk) => { shared.turnLog += chunk; });
  }
  shared.server = spawn('ip', ['netns', 'exec', namespaces.server, serverExe, '--listen', '0.0.0.0',
                               '--port', '0', '--site', siteDir, '--turn-url', TurnUrl,
                               '--turn-secret-file', secretFile],
                        {stdio: ['ignore', 'pipe', 'inherit']});
  const port = new URL(await firstLine(shared.server, Wait)).port;
  shared.url = `http://${Net.server}.2:${port}/`;
  // coturn listens once its port is bound.
  const deadline = Date.now() + Wait;
  while (!execFileSync('ip', ['netns', 'exec', namespaces.turn, 'ss', '-Hlun'], {encoding: 'utf8'})
              .includes(`${Net.turn}.2:3478`)) {
    assert.ok(Date.now() < deadline, `coturn did not listen: ${shared.turnLog}`);
    await new Promise((wake) => setTimeout(wake, 50));
  }
  for (const side of ['a', 'b']) {
    shared.browsers[side] = await launchBrowser({webrtc: true, namespace: namespaces[side]});
  }
});

after(async () => {
  for (const browser of Object.values(shared.browsers)) await browser.close();
  shared.server?.kill();
  shared.turn?.kill();
  if (!skip) networkDown();
  if (shared.dir) rmSync(shared.dir, {recursive: true, force: true});
});

// A page of browser `side` at `url`; with `iceAnswer`, the server's /ice answer is that instead.
async function roomPage(side, url, iceAnswer) {
  const page = await shared.browsers[side].browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.evaluateOnNewDocument(relayedAndTimed);
  if (iceAnswer) {
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (new URL(request.url()).pathname !== '/ice') return request.continue();
      return request.respond({status: 200, contentType: 'application/json',
                              body: JSON.stringify(iceAnswer)});
    });
  }
  await page.goto(url);
  return page;
}

const channelsOf = (page) => page.evaluate(() => {
  const {channels, channelsFailed} = document.getElementById('screen').dataset;
  return {channels, channelsFailed, ...OrvanRtc.counts()};
});

async function waitFor(page, what, check, arg, timeout = Wait) {
  try {
    await page.waitForFunction(check, {timeout, polling: 50}, arg);
  } catch (failed) {
    throw new Error(`${what}: ${JSON.stringify({...await canvasData(page),
                                                ...await channelsOf(page)})}\n${shared.turnLog}`,
                    {cause: failed});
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

// A host page on `a` and a guest page on `b` in one room; `guestIce(code)` the guest's /ice
// answer instead of the server's, if given.
async function room(guestIce) {
  const host = await roomPage('a', shared.url);
  await waitForState(host, 'waiting');
  await press(host, ['!']);
  await host.waitForFunction(() => OrvanRoom.invite() !== '', {timeout: Wait, polling: 50});
  const invite = await host.evaluate(() => OrvanRoom.invite());
  const code = new URL(invite).searchParams.get('room');
  const guest = await roomPage('b', invite, guestIce?.(code));
  await waitFor(guest, 'seat 2',
                () => /^hrac 2,/.test(document.getElementById('message').textContent));
  return {host, guest};
}

// The host begins a game of two; every page runs it once the host's keys reached it.
async function startGame(host, guest) {
  await press(host, ['NumpadAdd', 'KeyS', ' ']);
  await Promise.all([waitForState(host, 'running'), waitForState(guest, 'running')]);
}

test('two pages that cannot reach each other open their data channel through coturn, and ' +
     'their keys cross it', {skip, timeout: 120000}, async () => {
  const {host, guest} = await room();
  try {
    await Promise.all([waitForChannels(host, 1, 0), waitForChannels(guest, 1, 0)]);
    await startGame(host, guest);
    await press(guest, ['KeyW', 'KeyA']);
    await press(host, ['Numpad8', 'Numpad4']);
    const timing = {};
    for (const [who, page, other] of [['host', host, guest], ['guest', guest, host]]) {
      await waitFor(page, 'key messages over the channel', () => window.keysCame.size >= 2);
      const sent = new Map(await other.evaluate(() => [...window.keysSent]));
      const came = await page.evaluate(() => [...window.keysCame]);
      const ms = came.filter(([key]) => sent.has(key)).map(([key, at]) => at - sent.get(key))
                     .sort((x, y) => x - y);
      assert.ok(ms.length >= 2, `${who}: key messages matched to their sending: ${ms.length}`);
      timing[who] = {keyMessages: ms.length, medianMs: +ms[ms.length >> 1].toFixed(1),
                     maxMs: +ms[ms.length - 1].toFixed(1)};
      assert.deepEqual(page.errors, [], who);
    }
    // The time a key message took from the other page, through coturn, to this one.
    console.log(`keys over the channel through coturn: ${JSON.stringify(timing)}`);
  } finally {
    await host.close();
    await guest.close();
  }
});

// Credentials the test makes itself, valid or an hour past: coturn takes the first, so only
// the expiry keeps it from taking the second.
const madeHere = (offsetSeconds) => (code) => {
  const username = `${Math.floor(Date.now() / 1000) + offsetSeconds}:${code}-2`;
  const credential = createHmac('sha1', Secret).update(username).digest('base64');
  return {iceServers: [{urls: TurnUrl, username, credential}]};
};

test('a page given credentials that expired gets no relay: the channel is given up and the ' +
     'room plays over the server\'s relay', {skip, timeout: 150000 + GiveUpMs}, async () => {
  for (const [offset, open] of [[3600, 1], [-3600, 0]]) {
    const {host, guest} = await room(madeHere(offset));
    try {
      await Promise.all([waitForChannels(host, open, 1 - open),
                         waitForChannels(guest, open, 1 - open)]);
      await startGame(host, guest);
      for (const page of [host, guest]) {
        if (!open) assert.equal((await channelsOf(page)).received, 0);
        assert.deepEqual(page.errors, []);
      }
    } finally {
      await host.close();
      await guest.close();
    }
  }
});
