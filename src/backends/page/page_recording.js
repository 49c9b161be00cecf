// Recordings in the page: the last game downloaded as the window's --record writes it, or carried
// in a link (gzipped into the address's fragment, which no server sees); a recording opened from
// a file, dropped on the page or arriving by a link, handed to the program's own parser and
// replayed there. Whatever is refused is said in one line and nothing runs.
// Included at the top of orvan.js, after page.js.
var OrvanRecording = (function () {
  'use strict';
  // Larger than the keys of any game; a file or a link's recording beyond it is not read.
  const MaxRecordingBytes = 4 << 20;
  const FragmentKey = '#recording=';

  const canvas = document.getElementById('screen');
  const picker = document.createElement('input');
  picker.type = 'file';
  picker.accept = '.txt,text/plain';
  picker.hidden = true;
  document.body.append(picker);

  const bar = document.createElement('div');
  bar.id = 'replay-bar';
  bar.hidden = true;
  document.querySelector('main').append(bar);

  function refuse(fault) {
    OrvanPage.say(OrvanHelp.text('refused') + fault);
  }

  // Hands the bytes to the program's parser; a refusal comes back as one line.
  function open(bytes) {
    OrvanPage.whenReady(() => {
      const at = _malloc(Math.max(1, bytes.length));
      HEAPU8.set(bytes, at);
      const fault = UTF8ToString(_OrvanOpenRecording(at, bytes.length));
      _free(at);
      if (fault !== '') {
        refuse(fault);
        return;
      }
      OrvanPage.say('');
      OrvanPage.wakeAll();
    });
  }

  function openFile(file) {
    if (file.size > MaxRecordingBytes) {
      refuse(`${file.name} is longer than ${MaxRecordingBytes} bytes`);
      return;
    }
    file.arrayBuffer().then((buffer) => open(new Uint8Array(buffer)),
                            () => refuse(`${file.name} cannot be read`));
  }

  // The last game's recording kept across a reload that took a new build, for the session.
  const KeptRecording = 'orvan-last-recording';

  function keptRecording() {
    try {
      return sessionStorage.getItem(KeptRecording) || '';
    } catch (refused) {
      return '';  // no storage: nothing was kept
    }
  }

  // The program's, or until it has one of its own, the one kept across a reload.
  function lastRecording() {
    return UTF8ToString(_OrvanRecordingText()) || keptRecording();
  }

  function keepAcrossReload() {
    const text = lastRecording();
    try {
      if (text !== '') sessionStorage.setItem(KeptRecording, text);
    } catch (refused) {
      // No storage: the recording goes with the old build.
    }
  }

  function toBase64Url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  async function gzipped(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The bytes a gzip stream holds, read no further than the bound.
  async function gunzipped(bytes) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))
                       .getReader();
    const chunks = [];
    let total = 0;
    for (;;) {
      const chunk = await reader.read();
      if (chunk.done) break;
      total += chunk.value.length;
      if (total > MaxRecordingBytes) {
        reader.cancel().catch(() => {});
        throw new RangeError(`the link's recording is longer than ${MaxRecordingBytes} bytes`);
      }
      chunks.push(chunk.value);
    }
    const whole = new Uint8Array(total);
    let offset = 0;
    for (const chunk of chunks) {
      whole.set(chunk, offset);
      offset += chunk.length;
    }
    return whole;
  }

  // A link that opens into the replay of `text`.
  async function linkFor(text) {
    const address = new URL(window.location.href);
    address.hash = '';
    return address.href + FragmentKey + toBase64Url(await gzipped(text));
  }

  async function openFragment() {
    const hash = window.location.hash;
    if (!hash.startsWith(FragmentKey)) return;
    let packed;
    try {
      packed = fromBase64Url(hash.slice(FragmentKey.length));
    } catch (error) {
      refuse('the link\'s recording is not base64url text');
      return;
    }
    // A fragment longer than the bound cannot be the gzip of a recording within it.
    if (packed.length > MaxRecordingBytes) {
      refuse(`the link's recording is longer than ${MaxRecordingBytes} bytes`);
      return;
    }
    try {
      open(await gunzipped(packed));
    } catch (error) {
      refuse(error instanceof RangeError ? error.message : 'the link\'s recording does not unpack (gzip)');
    }
  }

  function downloadLast() {
    const text = lastRecording();
    if (text === '') {
      OrvanPage.say(OrvanHelp.text('noRecording'));
      return;
    }
    OrvanPage.download(new Blob([text], {type: 'text/plain'}), OrvanPage.datedName('txt'));
  }

  // The address stays as it is: with the link in it, every reload would replay that game.
  async function copyLink(button) {
    const text = lastRecording();
    if (text === '') {
      OrvanPage.say(OrvanHelp.text('noRecording'));
      return;
    }
    await OrvanPage.copyText(await linkFor(text), button, OrvanHelp.text('linkCopied'),
                             OrvanHelp.text('linkSelected'));
  }

  function button(label, action) {
    const made = document.createElement('button');
    made.type = 'button';
    made.textContent = label;
    made.addEventListener('click', (event) => {
      event.currentTarget.blur();
      action();
    });
    return made;
  }

  // The bar as the replay stands: "Pause" or "Resume", and the speed it runs at pressed.
  function showBar() {
    bar.hidden = OrvanPage.mode() !== 'replay';
    const paused = canvas.dataset.paused === 'true';
    const speeds = [1, 2, 4].map((speed) => {
      const made = button(`${speed}x`, () => OrvanPage.setReplaySpeed(speed));
      made.setAttribute('aria-pressed', String(canvas.dataset.speed === String(speed)));
      return made;
    });
    const pause = button(OrvanHelp.text(paused ? 'resume' : 'pause'),
                         () => OrvanPage.setReplayPaused(!paused));
    pause.setAttribute('aria-pressed', String(paused));
    bar.replaceChildren(pause, button(OrvanHelp.text('again'), () => OrvanPage.replayAgain()),
                        ...speeds, button(OrvanHelp.text('live'), () => OrvanPage.playLive()));
  }

  document.addEventListener('click', (event) => {
    const id = event.target.id;
    if (id === 'download-recording') downloadLast();
    if (id === 'link-recording') copyLink(event.target);
    if (id === 'open-recording') picker.click();
    // After a click Space and Enter go to the game; a key that pressed it stays in the help.
    if (event.target.closest('#help button') && event.detail > 0) event.target.blur();
  });
  picker.addEventListener('change', () => {
    if (picker.files.length > 0) openFile(picker.files[0]);
    picker.value = '';
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    const files = event.dataTransfer ? event.dataTransfer.files : [];
    if (files.length > 0) openFile(files[0]);
  });
  window.addEventListener('hashchange', openFragment);
  document.addEventListener('orvanrun', showBar);
  document.addEventListener('orvanhelp', showBar);
  new MutationObserver(showBar).observe(canvas, {attributeFilter: ['data-paused', 'data-speed']});
  openFragment();

  return {linkFor: linkFor, open: open, keepAcrossReload: keepAcrossReload, last: lastRecording};
})();
