// Game pads in the page: pads with the standard mapping, read once an animation frame only
// while one is connected, handed to the program's pad mapper (page_pads.cpp) as a left stick
// and a mask of buttons. Included in orvan.js after page.js, so it shares the program's scope.
var OrvanPads = (function () {
  'use strict';
  const ButtonCount = 16;  // the standard layout's buttons, 0 to 15
  // A and Start: either starts the program again once it has ended, as a key or a click does.
  const StartButtons = (1 << 0) | (1 << 9);
  const connected = new Set();  // the Gamepad API's indices of the pads read
  const held = new Map();  // each pad's buttons at the last frame
  let reading = false;

  function ended() {
    const state = document.getElementById('screen').dataset.state;
    return state === 'ended' || state === 'replayed';
  }

  function buttonsOf(pad) {
    let bits = 0;
    for (let i = 0; i < ButtonCount && i < pad.buttons.length; ++i) {
      if (pad.buttons[i].pressed) bits |= 1 << i;
    }
    return bits;
  }

  function read() {
    if (connected.size === 0) {
      reading = false;
      return;
    }
    let typed = 0;
    let restart = false;
    for (const pad of navigator.getGamepads()) {
      if (pad && connected.has(pad.index)) {
        const buttons = buttonsOf(pad);
        restart = restart || (buttons & ~(held.get(pad.index) ?? 0) & StartButtons) !== 0;
        held.set(pad.index, buttons);
        // Read in the ended state too: the button held into the new run types nothing there.
        typed += _OrvanPadRead(pad.index, pad.axes[0] || 0, pad.axes[1] || 0, buttons);
      }
    }
    if (restart && ended()) {
      OrvanPage.playLive();
    } else if (typed > 0) {
      OrvanPage.wakeAll();  // a wait for a key ends, as at a key press
    }
    requestAnimationFrame(read);
  }

  function connect(pad) {
    if (!pad || pad.mapping !== 'standard' || connected.has(pad.index)) return;
    connected.add(pad.index);
    _OrvanPadConnected(pad.index);
    if (!reading) {
      reading = true;
      requestAnimationFrame(read);
    }
  }

  function disconnect(pad) {
    if (!pad || !connected.delete(pad.index)) return;
    held.delete(pad.index);
    _OrvanPadGone(pad.index);
  }

  if (navigator.getGamepads) {
    window.addEventListener('gamepadconnected', (event) => {
      OrvanPage.whenReady(() => connect(event.gamepad));
    });
    window.addEventListener('gamepaddisconnected', (event) => {
      OrvanPage.whenReady(() => disconnect(event.gamepad));
    });
    // Pads the browser already shows the page.
    OrvanPage.whenReady(() => {
      for (const pad of navigator.getGamepads()) connect(pad);
    });
  }
  return {connected: () => connected.size};
})();
