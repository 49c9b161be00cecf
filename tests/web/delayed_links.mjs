// tests/online/delayed_link.sh's links from a node test: a server's network namespace and one
// per peer, each peer's link to the server delayed and lossy. The links are held up by a bash
// that sourced the script and waits on its standard input: closing it (or this process ending)
// lets that bash's exit take them down by the script's own delayed_link_down.
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const script = join(dirname(fileURLToPath(import.meta.url)), '../online/delayed_link.sh');

// Why the machine cannot have the links (the script's own reasons); false when it can.
export function delayedLinksMissing() {
  const probe = spawnSync('bash', ['-c', 'source "$1" && delayed_link_missing', '_', script],
                          {encoding: 'utf8', timeout: 20000});
  return probe.status === 0 ? probe.stdout.trim() : false;
}

const holder = `
source "$1"
trap delayed_link_down EXIT
trap 'exit 1' TERM INT HUP
delayed_link_up "$2" "$3" "$4" || exit 1
echo "up $dl_prefix"
read -r _ || true
`;

// The links up for `peers` peers, `delay` each way ("50+10": ms +- jitter) and `loss` % lost
// each way. Peer N reaches the server at 10.201.N.1. `inServer(...)` and `inPeer(n, ...)` give a
// command's words run in that namespace; `down()` takes it all down, within 30 s.
export async function delayedLinksUp(peers, delay, loss) {
  const child = spawn('bash', ['-c', holder, '_', script, String(peers), delay, String(loss)],
                      {stdio: ['pipe', 'pipe', 'pipe']});
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const ended = new Promise((done) => child.on('exit', done));
  const namespaces = (prefix) => [`${prefix}s`, ...Array.from({length: peers}, (_, n) => `${prefix}p${n + 1}`)];
  // The namespaces' names come from the holder's PID, so a holder that dies before telling its
  // prefix is cleaned up by that too.
  const down = async (prefix = `orvdl${child.pid}`) => {
    child.stdin.end();
    let timer;
    const late = new Promise((wake) => { timer = setTimeout(wake, 30000, 'late'); });
    if (await Promise.race([ended, late]) === 'late') child.kill('SIGKILL');
    clearTimeout(timer);  // a timer left behind would hold the test file open
    const left = execFileSync('ip', ['netns', 'list'], {encoding: 'utf8'});
    for (const ns of namespaces(prefix)) {
      if (!new RegExp(`^${ns}( |$)`, 'm').test(left)) continue;
      for (const pid of execFileSync('ip', ['netns', 'pids', ns], {encoding: 'utf8'}).split(/\s+/)) {
        if (pid) try { process.kill(Number(pid), 'SIGKILL'); } catch { /* gone already */ }
      }
      execFileSync('ip', ['netns', 'del', ns]);
    }
  };
  const prefix = await new Promise((found, failed) => {
    let text = '';
    const timer = setTimeout(() => failed(new Error(`the links were not up in 90 s: ${errors}`)), 90000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /^up (\S+)$/m.exec(text);
      if (match) {
        clearTimeout(timer);
        found(match[1]);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      failed(new Error(`the links failed (${code}): ${errors}`));
    });
  }).catch(async (failed) => {
    await down();
    throw failed;
  });
  // A browser takes an address that changes state for a change of network, and fails a page
  // load under way: IPv6's check for a duplicate of the link's own address ends a second or two
  // after the link is up. So the links are up once no address is tentative any more.
  const tentative = () => namespaces(prefix).some((ns) => execFileSync(
      'ip', ['-n', ns, 'address', 'show', 'tentative'], {encoding: 'utf8'}).trim() !== '');
  for (const deadline = Date.now() + 20000; tentative();) {
    if (Date.now() > deadline) {
      await down(prefix);
      throw new Error('the links\' addresses were still tentative after 20 s');
    }
    await new Promise((wake) => setTimeout(wake, 50));
  }
  const exec = (ns, words) => ['ip', 'netns', 'exec', ns, ...words];
  return {
    inServer: (...words) => exec(`${prefix}s`, words),
    inPeer: (n, ...words) => exec(`${prefix}p${n}`, words),
    peerNamespace: (n) => `${prefix}p${n}`,
    down: () => down(prefix),
  };
}
