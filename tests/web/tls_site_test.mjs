// The page on a site as it is published: HAProxy (data/haproxy.cfg) ends TLS in front of three
// named orvan-server processes, with a certificate of an authority the test makes, at an
// address that is not loopback, in a network namespace of the test's own with the browser. The
// page is a secure context there, its service worker active and serving it, and it hosts a room
// over wss://: its invite is an https:// link, by which an orvan-headless guest takes seat 2.
// Needs root, `ip netns`, haproxy and openssl; Firefox is spoken to over its own port only.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import {
  exited, firefoxLacks, firstLine, headlessExe, launchBrowser, namespacesMissing, openPage, siteDir,
  waitForState,
} from './page_driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const serverExe = resolve(process.env.ORVAN_SERVER ?? 'build/server/orvan-server');
const shippedConfig = resolve(here, '../../data/haproxy.cfg');
const Wait = 30000;  // the longest any one state may take to come, on a loaded machine
const SiteAddress = '10.78.0.1';  // on the namespace's lo: not loopback to the browser
const site = `https://${SiteAddress}/`;

// Why this machine cannot run the file; false when it can.
function cannot() {
  const firefox = firefoxLacks('spoken to over its own port only, not in a namespace');
  if (firefox) return firefox;
  for (const tool of ['ip', 'haproxy', 'openssl', 'curl']) {
    try {
      execFileSync('sh', ['-c', `command -v ${tool}`], {stdio: 'ignore'});
    } catch (missing) {
      return `no ${tool}`;
    }
  }
  return namespacesMissing();
}
const skip = cannot();

const namespace = `orvtlsw${process.pid}`;
const inNamespace = (words, options) => spawn('ip', ['netns', 'exec', namespace, ...words], options);
const shared = {dir: '', children: [], chromium: null};

before(async () => {
  if (skip) return;
  shared.dir = mkdtempSync(join(tmpdir(), 'orvan-tls-site-'));
  execFileSync('ip', ['netns', 'add', namespace]);
  execFileSync('ip', ['-n', namespace, 'link', 'set', 'lo', 'up']);
  execFileSync('ip', ['-n', namespace, 'addr', 'add', `${SiteAddress}/32`, 'dev', 'lo']);
  execFileSync('bash', [resolve(here, '../online/site_certificate.sh'), shared.dir, SiteAddress]);

  let config = readFileSync(shippedConfig, 'utf8')
      .replace('/etc/haproxy/certs/orvan.pem', join(shared.dir, 'site.pem'))
      .replace(/^ *log \/dev\/log.*\n/m, '')
      .replace(/maxconn \d+/, 'maxconn 1000')  // a test may not raise its limits
      .replace('bind :443', `bind ${SiteAddress}:443`)
      .replace(/bind :80$/m, `bind ${SiteAddress}:80`);
  for (const name of ['A', 'B', 'C']) {
    const server = inNamespace([serverExe, '--port', '0', '--site', siteDir, '--name', name],
                               {stdio: ['ignore', 'pipe', 'inherit']});
    shared.children.push(server);
    const port = new URL(await firstLine(server, Wait)).port;
    config = config.replace(new RegExp(`server ${name} 127\\.0\\.0\\.1:\\d+`),
                            `server ${name} 127.0.0.1:${port}`);
  }
  const configFile = join(shared.dir, 'haproxy.cfg');
  writeFileSync(configFile, config);
  shared.children.push(inNamespace(['haproxy', '-db', '-f', configFile],
                                   {stdio: ['ignore', 'ignore', 'inherit']}));
  // HAProxy answers over TLS once it has started; curl trusts the test's authority alone.
  const health = ['curl', '--silent', '--fail', '--max-time', '2', '--cacert',
                  join(shared.dir, 'ca.crt'), `${site}health`];
  for (let tries = 0; ; ++tries) {
    try {
      execFileSync('ip', ['netns', 'exec', namespace, ...health], {stdio: 'ignore'});
      break;
    } catch (notYet) {
      if (tries > 150) throw new Error('HAProxy does not answer over TLS');
      await new Promise((done) => setTimeout(done, 100));
    }
  }
  // The browser trusts the site's key as a site trusts its authority's certificate.
  const spki = readFileSync(join(shared.dir, 'site.spki'), 'utf8').trim();
  shared.chromium = await launchBrowser(
      {namespace, args: [`--ignore-certificate-errors-spki-list=${spki}`]});
});

after(async () => {
  await shared.chromium?.close();
  for (const child of shared.children) child.kill('SIGKILL');
  if (skip) return;
  try {
    execFileSync('ip', ['netns', 'del', namespace]);
  } catch (gone) {
    // never made
  }
  if (shared.dir) rmSync(shared.dir, {recursive: true, force: true});
});

test('over https the page\'s service worker serves it, and it hosts a room by an https:// invite',
     {skip, timeout: 120000}, async () => {
  const page = await openPage(shared.chromium.browser, site);
  assert.equal(await page.evaluate(() => window.isSecureContext), true);
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: Wait});
  await waitForState(page, 'waiting', Wait);

  await page.keyboard.type('!');
  await page.waitForFunction(() => OrvanRoom.invite() !== '', {timeout: Wait, polling: 50});
  const invite = await page.evaluate(() => OrvanRoom.invite());
  const code = /^https:\/\/10\.78\.0\.1\/\?room=([ABC][A-Z0-9]{5})&key=[0-9a-f]{32}$/.exec(invite)?.[1];
  assert.ok(code, `invite ${invite}`);

  const keys = join(shared.dir, 'none.keys');
  writeFileSync(keys, '');
  // A guest that took no place would end refused (2); one seated for 3 s of its clock ends 0,
  // and the host's line then says seat 2 left.
  const guest = inNamespace(['env', `ORVAN_CA_FILE=${join(shared.dir, 'ca.crt')}`, headlessExe,
                             '--no-udp', '--join', invite, '--until', '3000', keys],
                            {stdio: ['ignore', 'pipe', 'pipe']});
  shared.children.push(guest);
  let said = '';
  guest.stderr.on('data', (chunk) => { said += chunk; });
  assert.equal((await exited(guest, Wait)).code, 0, said);
  const line = () => document.getElementById('message').textContent;
  await page.waitForFunction((wanted) => document.getElementById('message').textContent
      .endsWith(wanted), {timeout: Wait, polling: 50}, 'Hrac 2 odpojen.')
      .catch(async (late) => {
        throw new Error(`${late.message}: the host's line "${await page.evaluate(line)}"`);
      });
  assert.deepEqual(page.errors, []);
  await page.close();
});
