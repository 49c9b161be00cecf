// Game pads in the page: pads with the standard mapping, read once an animation frame only
// while one is connected, handed to the program's pad mapper (page_pads.cpp) as a left stick
// and a mask of buttons. Included in orvan.js after page.js, so it shares the program's scope.
var OrvanPads = (function () {
  'use strict';
  const ButtonCount = 16;  // the standard layout's buttons, 0 to 15
  const connected = new Set();  // the Gamepad API's indices of the pads read
  let reading = false;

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
    for (const pad of navigator.getGamepads()) {
      if (pad && connected.has(pad.index)) {
        typed += _OrvanPadRead(pad.index, pad.axes[0] || 0, pad.axes[1] || 0, buttonsOf(pad));
      }
    }
    if (typed > 0) OrvanPage.wakeAll();  // a wait for a key ends, as at a key press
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
