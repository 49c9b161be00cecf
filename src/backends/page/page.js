// The page around the program: keys by position, full screen, the three waits the program
// suspends in, and the line shown when it has ended. Included at the top of orvan.js, after
// page_help.js and page_layout.js, so it shares the program's scope.
var OrvanPage = (function () {
  'use strict';
  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');
  // Desynchronized: the browser shows each change of the canvas as it is made, without a frame
  // of the whole page for it (the page's own work per tick then halves).
  const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  const rowBytes = canvas.width * 4;
  const modifierNames = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock'];
  const NumLockBit = 16;  // of the modifiers handed to the program, as page_events.cpp reads them

  let ready = false;
  let state = '';
  let mode = 'live';  // or 'replay'
  let replayPaused = false;
  let whenReady = [];  // what waits for the program's start
  let printScreenDown = false;
  let wakeInput = null;
  let wakeRestart = null;
  let firstFrameMs = null;
  let framesDrawn = 0;

  let roomLine = '';  // a room's line, shown whenever nothing else is said
  // Why the last room ended (the host gone, the server lost), kept over the key that starts the
  // program again after it, until the next key.
  let roomEndLine = '';
  let botsLine = '';  // which players the computer plays, when neither that nor a room's is
  // Which players the computer plays in the next live run: ?bot= until the help chooses.
  let botChoice = new URLSearchParams(window.location.search).get('bot') ?? '';

  function say(text) {
    const shown = text === '' ? roomLine || botsLine : text;
    message.textContent = shown;
    message.hidden = shown === '';
    OrvanLayout.place();
  }

  // Keys the browser keeps in the ended state too: its menus, tabs and function keys.
  function browserKeeps(event) {
    return event.ctrlKey || event.altKey || event.metaKey || /^F[0-9]+$/.test(event.code);
  }

  // The page's own keys, which never reach the game's keyboard.
  function isHelpKey(event) {
    return event.key === '?' && !event.ctrlKey && !event.altKey && !event.metaKey;
  }

  function setState(next) {
    state = next;
    canvas.dataset.state = next;
    if (next === 'running') delete canvas.dataset.exitCode;
  }

  function wake(resolve) {
    if (resolve) resolve();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // In full screen Esc belongs to the game where the browser lets a page lock the keyboard.
  function onFullscreenChange() {
    const keyboard = navigator.keyboard;
    if (!keyboard || !keyboard.lock) return;
    if (document.fullscreenElement) {
      keyboard.lock().catch(() => {});
    } else {
      keyboard.unlock();
    }
  }

  function modifierBits(event) {
    // With Num Lock unknown (some systems never report it), a keypad digit tells it is on.
    const digit = /^Numpad[0-9]$|^NumpadDecimal$/.test(event.code) && /^[0-9.,]$/.test(event.key);
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.getModifierState('CapsLock') ? 8 : 0) |
        (event.getModifierState('NumLock') || digit ? NumLockBit : 0);
  }

  // Wakes the program wherever it waits for the page, so that it takes up what was chosen.
  function wakeAll() {
    const input = wakeInput;
    const restarting = wakeRestart;
    wakeInput = null;
    wakeRestart = null;
    wake(input);
    wake(restarting);
  }

  function restart() {
    say(roomEndLine);
    roomEndLine = '';
    _OrvanStartLive();
    wakeAll();
  }

  // A name for a file saved now: orvan-YYYYMMDD-HHMMSS and the extension.
  function datedName(extension) {
    const now = new Date();
    const two = (value) => String(value).padStart(2, '0');
    return `orvan-${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
        `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.${extension}`;
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // Puts `text` on the clipboard where the browser lets the page (a secure context), and
  // otherwise (a page on a LAN address has no Clipboard API) selects it in a field after `near`
  // for the player to copy, trying the older copy command on it too. Says `copied` when it is
  // on the clipboard, else `selected`.
  async function copyText(text, near, copied, selected) {
    if (navigator.clipboard && window.isSecureContext) {
      try {
        await navigator.clipboard.writeText(text);
        say(copied);
        return;
      } catch (refused) {
        // Refused (no permission, the page not in front): the field below.
      }
    }
    let field = document.getElementById('copy-field');
    if (!field) {
      field = document.createElement('input');
      field.id = 'copy-field';
      field.readOnly = true;
      field.size = 24;
    }
    field.value = text;
    near.after(field);
    field.focus();
    field.select();
    let done = false;
    try {
      done = document.execCommand('copy');
    } catch (refused) {
      // No such command: the text stays selected.
    }
    say(done ? copied : selected);
  }

  // The screen as a PNG of 640 x 480, one image pixel per game pixel.
  function saveScreenshot() {
    canvas.toBlob((blob) => {
      if (blob) download(blob, datedName('png'));
    }, 'image/png');
  }

  // Print Screen alone saves the screen (with Ctrl it is a key of the game's). Some systems
  // report only its release, so either starts it, once.
  function isScreenshotKey(event) {
    return event.code === 'PrintScreen' && !event.ctrlKey && !event.altKey && !event.metaKey;
  }

  function onKeyUp(event) {
    if (!isScreenshotKey(event)) return;
    event.preventDefault();
    if (!printScreenDown) saveScreenshot();
    printScreenDown = false;
  }

  // In a replay the keys steer the replay, never the game.
  function onReplayKey(event) {
    const speeds = {Digit1: 1, Digit2: 2, Digit4: 4, Numpad1: 1, Numpad2: 2, Numpad4: 4};
    if (event.code === 'Space') {
      setReplayPaused(!replayPaused);
    } else if (event.code === 'KeyR' || event.code === 'Home') {
      replayAgain();
    } else if (event.code in speeds) {
      setReplaySpeed(speeds[event.code]);
    } else if (event.code === 'Escape') {
      restart();
    } else {
      return;
    }
    event.preventDefault();
  }

  function setReplayPaused(paused) {
    replayPaused = paused;
    canvas.dataset.paused = String(paused);
    _OrvanReplayControl(0, paused ? 1 : 0);
  }

  function setReplaySpeed(speed) {
    canvas.dataset.speed = String(speed);
    _OrvanReplayControl(1, speed);
  }

  function replayAgain() {
    say('');
    _OrvanReplayControl(2, 0);
    wakeAll();
  }

  function onKeyDown(event) {
    if (event.code === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    const inHelp = OrvanLayout.focusInHelp();
    if (isHelpKey(event) || (inHelp && event.code === 'Escape')) {
      event.preventDefault();
      if (!event.repeat) OrvanLayout.helpKey(event.key);
      return;
    }
    // The help's own keys (Tab, Enter, Space ...) work its controls, not the game.
    if (inHelp) {
      OrvanLayout.wrapTab(event);
      return;
    }
    if (isScreenshotKey(event)) {
      event.preventDefault();
      if (!event.repeat && !printScreenDown) saveScreenshot();
      printScreenDown = true;
      return;
    }
    if (state === 'aborted') {
      if (!browserKeeps(event) && !modifierNames.includes(event.key)) window.location.reload();
      return;
    }
    if (!ready) return;
    if (state === 'ended' || state === 'replayed') {
      if (!browserKeeps(event)) event.preventDefault();
      if (state === 'replayed' && event.code === 'KeyR') {
        replayAgain();
      } else if (!modifierNames.includes(event.key)) {
        restart();
      }
      return;
    }
    if (mode === 'replay') {
      if (!browserKeeps(event)) onReplayKey(event);
      return;
    }
    if (typeCode(event.code, modifierBits(event))) event.preventDefault();
  }

  // Types the key at `code` (a KeyboardEvent.code) with the modifiers packed as modifierBits
  // packs them, the way a key press goes: the on-screen keys type through here too. Returns
  // whether the browser's own action for the key should be stopped.
  function typeCode(code, modifiers) {
    if (!ready) return false;
    if (state === 'ended' || state === 'replayed') {
      restart();
      return true;
    }
    if (mode === 'replay') return false;
    if (message.textContent !== roomLine) say('');
    OrvanLayout.putAwayOver();
    stringToUTF8(code, _OrvanCodeBuffer(), 32);
    const stop = _OrvanKeyDown(modifiers) !== 0;
    const resolve = wakeInput;
    wakeInput = null;
    wake(resolve);
    return stop;
  }

  function onVisibilityChange() {
    if (ready) _OrvanVisibility(document.hidden ? 1 : 0);
    const resolve = wakeInput;
    wakeInput = null;
    wake(resolve);
  }

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', onKeyUp);
  document.addEventListener('visibilitychange', onVisibilityChange);
  document.addEventListener('fullscreenchange', onFullscreenChange);
  canvas.addEventListener('dblclick', toggleFullscreen);
  document.addEventListener('mousedown', (event) => {
    if (state === 'aborted') {
      window.location.reload();
      return;
    }
    const ended = state === 'ended' || state === 'replayed';
    if (ended && !event.target.closest('#help, #help-toggle, #replay-bar')) restart();
  });
  document.getElementById('help-toggle').addEventListener('click', (event) => {
    event.currentTarget.blur();  // Space and Enter go to the game, not to the button
    OrvanLayout.toggleHelp();
  });
  // The program died (out of memory, a fault of its own): nothing of it can run again without
  // a reload, so the page says so rather than leave a screen that answers nothing.
  Module.onAbort = (reason) => {
    ready = false;
    setState('aborted');
    say(`Program spadl (${reason}). Znovu nacist stranku: libovolna klavesa nebo kliknuti.`);
  };
  Module.onRuntimeInitialized = () => {
    ready = true;
    for (const task of whenReady) task();
    whenReady = [];
  };
  return {
    say: say,
    // Why the room's game ended, said as it ends and again once the program starts afresh.
    sayRoomEnd(line) {
      roomEndLine = line;
      say(line);
    },
    setRoomLine(line) {
      roomLine = line;
      say('');
    },
    // The seats in the room, shown after the line (not part of its text, which the room's
    // place and what is said fill); '' when the page is in no room.
    setMembers(members) {
      if (members === '') {
        delete message.dataset.members;
      } else {
        message.dataset.members = members;
      }
      OrvanLayout.place();
    },
    botChoice: () => botChoice,
    setBotsLine(line) {
      const shownBefore = message.hidden || message.textContent === botsLine;
      botsLine = line;
      canvas.dataset.bots = line;
      if (shownBefore) say('');
    },
    // The help's choice of computer players: a fresh live run, in the menu, plays with them.
    chooseBots(choice) {
      botChoice = choice;
      restart();
    },
    // Whether the page is in a room or was opened to join one.
    inRoom: () => roomLine !== '' || new URLSearchParams(window.location.search).has('room'),
    setState: setState,
    typeCode: typeCode,
    NumLockBit: NumLockBit,
    // Copies the part of the screen's image at `rgba` in the program's memory to the canvas.
    // An image of the area's own size: the browser then copies only its pixels.
    showArea(heap, rgba, left, top, width, height) {
      const area = new ImageData(width, height);
      const areaBytes = width * 4;
      for (let row = 0; row < height; ++row) {
        const start = (top + row) * rowBytes + left * 4;
        area.data.set(heap.subarray(rgba + start, rgba + start + areaBytes), row * areaBytes);
      }
      context.putImageData(area, left, top);
      if (firstFrameMs === null) firstFrameMs = performance.now();
      ++framesDrawn;
    },
    // Runs `task` once the program has started (at once if it has).
    whenReady(task) {
      if (ready) {
        task();
      } else {
        whenReady.push(task);
      }
    },
    wakeAll: wakeAll,
    download: download,
    copyText: copyText,
    datedName: datedName,
    setReplayPaused: setReplayPaused,
    setReplaySpeed: setReplaySpeed,
    replayAgain: replayAgain,
    playLive: restart,
    mode: () => mode,
    runStarts(replay) {
      mode = replay ? 'replay' : 'live';
      canvas.dataset.mode = mode;
      replayPaused = false;
      canvas.dataset.paused = 'false';
      canvas.dataset.speed = '1';
      if (replay) OrvanLayout.putAwayOver();
      document.dispatchEvent(new Event('orvanrun'));
    },
    showReplayOver(cutOffAtMs) {
      setState('replayed');
      const cut = cutOffAtMs >= 0 ? OrvanHelp.text('cutOff').replace('MS', String(cutOffAtMs)) : '';
      say(cut + OrvanHelp.text('replayOver'));
    },
    showEnded(exitCode, clockMs) {
      setState('ended');
      canvas.dataset.exitCode = String(exitCode);
      canvas.dataset.clockMs = String(clockMs);
      say('Program skoncil (kod ' + exitCode + '). Znovu: libovolna klavesa nebo kliknuti.');
    },
    nextFrame() {
      return new Promise((resolve) => requestAnimationFrame(() => resolve()));
    },
    after(ms) {
      return new Promise((resolve) => setTimeout(resolve, ms));
    },
    nextInput() {
      return new Promise((resolve) => {
        wakeInput = resolve;
      });
    },
    nextRestart() {
      return new Promise((resolve) => {
        wakeRestart = resolve;
      });
    },
    // For the benchmark: the program's clock, the ticks of play and the real seconds between
    // them, the frames drawn while ticks ran, and when the first screen was drawn.
    stats() {
      return {
        clockMs: _OrvanStat(0),
        ticks: _OrvanStat(1),
        tickSeconds: _OrvanStat(2),
        frames: _OrvanStat(3),
        firstFrameMs: firstFrameMs,
      };
    },
    framesDrawn: () => framesDrawn,
  };
})();
