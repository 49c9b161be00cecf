// On-screen controls for touch screens: for players 1 and 2 an 8-way pad and two colour
// buttons, and the menu's keys while the program waits for one. They show on a device with a
// touch screen until a key of a keyboard goes down, and again at the next touch. Each control
// types the key it stands for (its data-key, a KeyboardEvent.code) through the keyboard's own
// path, so the game gets nothing a keyboard could not type. Where they go is page_layout.js's.
// Included in orvan.js after page.js, so it shares the program's scope.
var OrvanTouch = (function () {
  'use strict';
  const canvas = document.getElementById('screen');
  // Of a pad's radius: a finger nearer the middle types nothing.
  const MiddleRadius = 0.25;
  // Each player's heading keys counter-clockwise from right, as a finger's angle round the pad's
  // centre grows in 45-degree steps, and its colour keys (up, down), as the help lists them.
  const players = [
    {turn: ['Numpad6', 'Numpad9', 'Numpad8', 'Numpad7', 'Numpad4', 'Numpad1', 'Numpad2',
            'Numpad3'],
     colours: [['NumpadAdd', '+'], ['NumpadSubtract', '-']]},
    {turn: ['KeyD', 'KeyE', 'KeyW', 'KeyQ', 'KeyA', 'KeyZ', 'KeyX', 'KeyC'],
     colours: [['KeyT', 'T'], ['KeyR', 'R']]},
  ];
  const Arrows = ['\u2192', '\u2197', '\u2191', '\u2196', '\u2190', '\u2199', '\u2193', '\u2198'];
  // The menu's keys, and Esc and Enter for the game and its result.
  const menuKeys = [
    ['NumpadAdd', '+'], ['NumpadSubtract', '-'], ['NumpadMultiply', '*'], ['NumpadDivide', '/'],
    ['KeyS', 'S'], ['KeyQ', 'Q'], ['Escape', 'Esc'], ['Enter', 'Enter'],
  ];

  const touch = document.createElement('div');
  touch.id = 'touch';
  touch.hidden = true;
  document.querySelector('main').append(touch);

  // The keypad's codes stand for its digits, as with Num Lock on.
  function type(code) {
    OrvanPage.typeCode(code, code.startsWith('Numpad') ? OrvanPage.NumLockBit : 0);
  }

  function key(code, label) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.key = code;
    button.textContent = label;
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // no focus, no mouse events after it
      type(code);
    });
    return button;
  }

  // The heading under a finger at (x, y) on `pad`, 0 (right) to 7 counter-clockwise, or null in
  // the middle. The screen is never turned, so neither is a pad: in a panel turned round for
  // the player across the table its arrows still point the way the worm goes on the screen.
  function headingAt(pad, x, y) {
    const box = pad.getBoundingClientRect();
    const dx = x - (box.left + box.width / 2);
    const dy = y - (box.top + box.height / 2);
    if (Math.hypot(dx, dy) < MiddleRadius * box.width / 2) return null;
    const degrees = Math.atan2(-dy, dx) * 180 / Math.PI;
    return ((Math.round(degrees / 45) % 8) + 8) % 8;
  }

  // One finger steers a pad at a time, the last one put on it; a heading is typed when it
  // changes, as a pad's stick types it, and a finger may slide off the pad and go on steering.
  function padFor(player, index) {
    const pad = document.createElement('div');
    pad.className = 'pad';
    pad.dataset.player = String(index + 1);
    pad.setAttribute('role', 'group');
    Arrows.forEach((arrow, heading) => {
      const mark = document.createElement('span');
      mark.textContent = arrow;
      mark.dataset.key = player.turn[heading];
      const radians = heading * Math.PI / 4;
      mark.style.left = `${50 + 36 * Math.cos(radians)}%`;
      mark.style.top = `${50 - 36 * Math.sin(radians)}%`;
      pad.append(mark);
    });
    let finger = null;
    let heading = null;
    const steer = (event) => {
      if (event.pointerId !== finger) return;
      const now = headingAt(pad, event.clientX, event.clientY);
      if (now === null || now === heading) return;
      heading = now;
      type(player.turn[heading]);
    };
    pad.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      finger = event.pointerId;
      heading = null;
      pad.setPointerCapture(event.pointerId);
      steer(event);
    });
    pad.addEventListener('pointermove', steer);
    const lift = (event) => {
      if (event.pointerId === finger) finger = null;
    };
    pad.addEventListener('pointerup', lift);
    pad.addEventListener('pointercancel', lift);
    return pad;
  }

  function panelFor(index) {
    const panel = document.createElement('div');
    panel.className = 'panel';
    panel.dataset.panel = String(index + 1);
    if (index === 0) {
      const menu = document.createElement('div');
      menu.className = 'menu';
      menuKeys.forEach(([code, label]) => menu.append(key(code, label)));
      panel.append(menu);
    }
    const colours = document.createElement('div');
    colours.className = 'colours';
    players[index].colours.forEach(([code, label]) => colours.append(key(code, label)));
    panel.append(padFor(players[index], index), colours);
    return panel;
  }

  touch.append(panelFor(0), panelFor(1));

  // Said once, on an upright phone, where the screen has under two device pixels a game pixel.
  let hinted = false;

  function show(shown) {
    if (touch.hidden !== shown) return;
    touch.hidden = !shown;
    OrvanLayout.place();
    const upright = window.innerHeight > window.innerWidth;
    if (shown && upright && Number(canvas.dataset.scale) < 2 && !hinted) {
      hinted = true;
      OrvanPage.say('Otocte telefon na sirku: obrazovka hry bude vetsi.');
    }
  }

  // The menu's keys while the program waits for a key or has ended; Esc stays in play. In a
  // room the menu and every wait are the host's: a guest keeps Esc, and Enter, whose tap at a
  // wait says that only the host goes on there; a watcher types nothing.
  function followState() {
    touch.dataset.state = canvas.dataset.state || '';
    const seat = canvas.dataset.seat;
    touch.dataset.role = seat === undefined || seat === '1' ? '' : seat === '0' ? 'watcher' : 'guest';
  }

  const touchScreen = navigator.maxTouchPoints > 0 ||
      window.matchMedia('(pointer: coarse)').matches;
  window.addEventListener('keydown', () => show(false), true);
  document.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') show(true);
  }, true);
  new MutationObserver(followState).observe(canvas, {attributeFilter: ['data-state', 'data-seat']});
  followState();
  show(touchScreen);
  return {shown: () => !touch.hidden};
})();
