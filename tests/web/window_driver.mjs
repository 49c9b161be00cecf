// The window from a node test: a display of its own (Xvfb), the game's window on it, keys typed
// through XTEST as a keyboard would (xdotool), and its Print Screen key for the screen exactly as
// the game drew it. The window program is ORVAN_WINDOW, else build/src/orvan.
import {execFile, spawn} from 'node:child_process';
import {mkdirSync, readFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {promisify} from 'node:util';

export const windowExe = resolve(process.env.ORVAN_WINDOW ?? 'build/src/orvan');

const run = promisify(execFile);

// Resolves once test() holds, polled every 50 ms, or fails after `ms` naming `what`.
export async function until(what, ms, test) {
  const deadline = Date.now() + ms;
  for (;;) {
    const result = await test();
    if (result) return result;
    if (Date.now() > deadline) throw new Error(`${what}: not in ${ms} ms`);
    await new Promise((wake) => setTimeout(wake, 50));
  }
}

// Xvfb on a free display. -noreset: it would otherwise start afresh, layout included, whenever
// its last client leaves.
export async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-noreset', '-screen', '0', '1280x1024x24',
                              '-nolisten', 'tcp'], {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  let errors = '';
  xvfb.stderr.on('data', (chunk) => { errors += chunk; });
  const number = await new Promise((found, failed) => {
    let text = '';
    const timer = setTimeout(() => failed(new Error(`Xvfb gave no display in 20 s: ${errors}`)), 20000);
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        clearTimeout(timer);
        found(text.trim());
      }
    });
    xvfb.on('exit', (code) => failed(new Error(`Xvfb ended with ${code}: ${errors}`)));
  });
  const ended = new Promise((done) => xvfb.on('exit', done));
  // Asked to end, it takes its socket and lock file with it; killed after 5 s.
  const close = async () => {
    if (xvfb.exitCode !== null || xvfb.signalCode !== null) return;
    xvfb.kill('SIGTERM');
    let timer;
    const late = new Promise((wake) => { timer = setTimeout(wake, 5000, 'late'); });
    if (await Promise.race([ended, late]) === 'late') xvfb.kill('SIGKILL');
    clearTimeout(timer);
  };
  return {display: `:${number}`, close};
}

// The game's window on `display`, started as `prefix` (e.g. `ip netns exec NS`) then the program
// and `args`, with a home and config folder of its own under `dir` (so a player's key file or
// pictures folder changes nothing); resolves once its window is there, focused.
export async function startWindow({display, dir, args, prefix = []}) {
  const home = join(dir, 'home');
  mkdirSync(join(home, '.config'), {recursive: true});
  const env = {...process.env, DISPLAY: display, HOME: home, XDG_CONFIG_HOME: join(home, '.config')};
  delete env.XDG_PICTURES_DIR;
  const [command, ...rest] = [...prefix, windowExe, ...args];
  const child = spawn(command, rest, {env, stdio: ['ignore', 'pipe', 'pipe']});
  const window = {child, display, out: '', err: '', exit: null, shots: 0};
  child.stdout.on('data', (chunk) => { window.out += chunk; });
  child.stderr.on('data', (chunk) => { window.err += chunk; });
  window.exited = new Promise((done) => child.on('exit', (code, signal) => {
    window.exit = {code, signal};
    done(window.exit);
  }));
  const x = {env: {...process.env, DISPLAY: display}, timeout: 20000};
  window.xdotool = (...xargs) => run('xdotool', xargs, x).then(({stdout}) => stdout.trim());
  // xdotool's own bound, then its process's: a window that never comes is a failure in time.
  const found = await window.xdotool('search', '--sync', '--onlyvisible', '--name',
                                     '^Kolvar Orvan( - .*)?$').catch(() => '');
  window.id = found.split('\n')[0];
  if (!window.id) throw new Error(`no window titled Kolvar Orvan: ${window.err}`);
  await window.xdotool('windowfocus', '--sync', window.id);
  return window;
}

export const titleOf = (window) => window.xdotool('getwindowname', window.id);

// Types keys (xdotool's key names) into the focused window.
export const typeKeys = (window, ...keys) => window.xdotool('key', '--delay', '40', ...keys);

// The screen as the window shows it now, from its Print Screen key: the PNG's bytes.
export async function printScreen(window) {
  const told = ++window.shots;
  await typeKeys(window, 'Print');
  const paths = () => [...window.err.matchAll(/^orvan: the screen is saved as '(.*)'$/gm)];
  const shot = await until('the window\'s screenshot', 20000, () => paths()[told - 1]);
  return readFileSync(shot[1]);
}

// Resolves with the window's exit code once it has ended, or fails after `ms`.
export async function windowExit(window, ms) {
  await until('the window\'s end', ms, () => window.exit);
  return window.exit.code;
}
