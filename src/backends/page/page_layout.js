// Where the screen, the line under it and the help go. The screen gets the largest whole number
// of device pixels per game pixel that fits, placed on whole device pixels. A room smaller than
// the screen in CSS pixels (a phone) gets the largest fraction that fits instead: a phone of
// 390 CSS pixels at density 3 shows 1.83 device pixels per game pixel rather than 1, and each
// game pixel still gets a device pixel of its own. A room too small even for one device pixel
// per game pixel gets the largest fraction too, so nothing is cut off. The line under the screen takes its own room, so it never covers the screen. The help
// stands beside the screen where it fits whole, and otherwise over it when asked for. Touch
// controls, where they show, take room beside or under the screen before it is fitted.
// Included at the top of orvan.js, before page.js.
var OrvanLayout = (function () {
  'use strict';
  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');
  const help = document.getElementById('help');
  const toggle = document.getElementById('help-toggle');
  const HelpGap = 24;  // CSS pixels between the screen and the help beside it

  // 'auto': beside the screen where it fits, else hidden; 'shown': over the screen where it does
  // not fit beside; 'hidden': nowhere. The `?` key or button switches between seen and not.
  let helpMode = 'auto';

  // Device pixels per game pixel in a room of so many device pixels, `ratio` to a CSS pixel.
  function scaleIn(width, height, ratio) {
    const fit = Math.min(width / canvas.width, height / canvas.height);
    return fit < 1 || fit / ratio < 1 ? fit : Math.floor(fit);
  }

  function px(devicePixels, ratio) {
    return devicePixels / ratio + 'px';
  }

  // The touch controls' panels (player 1's, player 2's) where they show, else null.
  function touchPanels() {
    const touch = document.getElementById('touch');
    if (!touch || touch.hidden) return null;
    return {touch, panels: [...touch.querySelectorAll('.panel')]};
  }

  // The touch controls beside the screen (player 2's left of it, player 1's right), or player
  // 1's under it and player 2's above it, turned round for a player across the table: whichever
  // leaves the larger screen. Their sizes and the room left for the screen, in device pixels.
  function arrangeTouch(controls, ratio, width, height) {
    let best = null;
    for (const arrange of ['beside', 'under']) {
      controls.touch.dataset.arrange = arrange;
      const sizes = controls.panels.map((panel) => ({
        w: Math.ceil(panel.offsetWidth * ratio), h: Math.ceil(panel.offsetHeight * ratio)}));
      const beside = arrange === 'beside';
      const room = {
        w: Math.max(0, beside ? width - sizes[0].w - sizes[1].w : width),
        h: Math.max(0, beside ? height : height - sizes[0].h - sizes[1].h),
      };
      const scale = scaleIn(room.w, room.h, ratio);
      if (best === null || scale > best.scale) best = {beside, arrange, sizes, room, scale};
    }
    controls.touch.dataset.arrange = best.arrange;
    controls.panels[1].dataset.turned = String(!best.beside);
    return best;
  }

  function placeTouch(controls, arranged, ratio, screenBox, roomWidth, roomHeight) {
    const [mine, across] = arranged.sizes;
    const spots = arranged.beside ?
        [{left: screenBox.left + screenBox.width, top: (roomHeight - mine.h) / 2},
         {left: screenBox.left - across.w, top: (roomHeight - across.h) / 2}] :
        [{left: (roomWidth - mine.w) / 2, top: screenBox.top + screenBox.height},
         {left: (roomWidth - across.w) / 2, top: screenBox.top - across.h}];
    controls.panels.forEach((panel, i) => {
      panel.style.left = px(Math.max(0, Math.floor(spots[i].left)), ratio);
      panel.style.top = px(Math.max(0, Math.floor(spots[i].top)), ratio);
    });
  }

  function place() {
    const ratio = window.devicePixelRatio || 1;
    const messageHeight = message.hidden ? 0 : message.offsetHeight;
    // The layout viewport, not innerWidth: a phone's browser zooms out to show a page wider than
    // itself, and innerWidth would then grow with the very screen placed in it.
    const view = document.documentElement;
    const roomWidth = Math.floor(view.clientWidth * ratio);
    const roomHeight = Math.max(0, Math.floor((view.clientHeight - messageHeight) * ratio));
    // The touch controls take their room first: they never cover the screen.
    const controls = touchPanels();
    const arranged = controls ? arrangeTouch(controls, ratio, roomWidth, roomHeight) : null;
    const screenRoom = arranged ? arranged.room : {w: roomWidth, h: roomHeight};
    const scale = scaleIn(screenRoom.w, screenRoom.h, ratio);
    const shownWidth = Math.max(1, Math.floor(canvas.width * scale));
    const shownHeight = Math.max(1, Math.floor(canvas.height * scale));

    // The help beside the screen when both fit the room's width and the help its height; in two
    // columns where one is too tall (a laptop's 1366 x 768 or 1280 x 800).
    help.classList.remove('over', 'columns');
    help.hidden = helpMode === 'hidden';
    const fitsBeside = () => !help.hidden && !controls &&
        shownWidth + Math.ceil((help.offsetWidth + HelpGap) * ratio) <= roomWidth &&
        help.offsetHeight * ratio <= roomHeight;
    let helpFits = fitsBeside();
    if (!helpFits && !help.hidden && !controls) {
      help.classList.add('columns');
      helpFits = fitsBeside();
      if (!helpFits) help.classList.remove('columns');
    }
    const helpWidth = Math.ceil((help.offsetWidth + HelpGap) * ratio);
    const besideWidth = helpFits ? helpWidth : 0;
    const before = arranged ? arranged.sizes[1] : {w: 0, h: 0};
    const left = (arranged && arranged.beside ? before.w : 0) +
        Math.max(0, Math.floor((screenRoom.w - shownWidth - besideWidth) / 2));
    const top = (arranged && !arranged.beside ? before.h : 0) +
        Math.max(0, Math.floor((screenRoom.h - shownHeight) / 2));
    if (arranged) {
      placeTouch(controls, arranged, ratio, {left, top, width: shownWidth, height: shownHeight},
                 roomWidth, roomHeight);
    }
    canvas.style.width = px(shownWidth, ratio);
    canvas.style.height = px(shownHeight, ratio);
    canvas.style.left = px(left, ratio);
    canvas.style.top = px(top, ratio);
    canvas.dataset.scale = String(scale);

    if (helpFits) {
      help.style.maxHeight = '';
      help.style.left = px(left + shownWidth + Math.ceil(HelpGap * ratio), ratio);
      help.style.top = px(Math.max(0, Math.floor((roomHeight - help.offsetHeight * ratio) / 2)),
                          ratio);
    } else {
      // Over the screen, in the room above the line under it, which would cover its end.
      const above = view.clientHeight - messageHeight;
      help.style.left = '';
      help.style.top = `${above / 2}px`;
      help.style.maxHeight = `${above}px`;
      help.classList.add('over');
      help.hidden = helpMode !== 'shown';
    }
    help.dataset.place = helpFits ? 'beside' : help.hidden ? 'hidden' : 'over';

    // The `?` button sits in the corner of the room where it stays off the screen; where the
    // screen fills the room the `?` key remains.
    const rightRoom = roomWidth - left - shownWidth;
    const fits = rightRoom >= (toggle.offsetWidth + toggle.offsetTop) * ratio ||
        top >= (toggle.offsetHeight + toggle.offsetTop) * ratio;
    toggle.style.visibility = fits ? '' : 'hidden';
  }

  // A change of pixel density alone (zoom, another monitor) fires no resize; a query on the
  // present density does, once, and is then asked again for the new one.
  function watchDensity() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
      place();
      watchDensity();
    }, {once: true});
  }

  window.addEventListener('resize', place);
  window.addEventListener('orientationchange', place);
  if (screen.orientation) screen.orientation.addEventListener('change', place);
  if (window.ResizeObserver) new ResizeObserver(place).observe(document.documentElement);
  watchDensity();
  place();

  function focusInHelp() {
    return document.activeElement !== null && help.contains(document.activeElement);
  }

  // Hides the help where it is seen, shows it (over the screen if need be) where not.
  function toggleHelp() {
    helpMode = help.hidden ? 'shown' : 'hidden';
    if (focusInHelp()) document.activeElement.blur();
    place();
  }

  return {
    place: place,
    toggleHelp: toggleHelp,
    focusInHelp: focusInHelp,
    // The keyboard's way to the help, whose controls the game's keys never reach otherwise
    // (the game takes Tab): ? moves the focus into the help, shown if it was not; ? or Esc
    // there leaves it for the game, putting the help away.
    helpKey(key) {
      if (focusInHelp()) {
        toggleHelp();
      } else if (key === '?') {
        if (help.hidden) toggleHelp();
        const first = help.querySelector('button, input, a');
        if (first) first.focus();
      }
    },
    // Tab stays among the help's controls while the keyboard is in it, round from the last to
    // the first (and Shift+Tab back), so that it never falls through to the game.
    wrapTab(event) {
      if (event.key !== 'Tab') return;
      const controls = [...help.querySelectorAll('button, input, a[href]')]
                           .filter((control) => control.getClientRects().length > 0);
      const at = controls.indexOf(document.activeElement);
      const last = controls.length - 1;
      const round = event.shiftKey ? (at <= 0 ? last : -1) : (at === last ? 0 : -1);
      if (round < 0) return;
      event.preventDefault();
      controls[round].focus();
    },
    // Play began (a game's key, a replay): a help shown over the screen goes away.
    putAwayOver() {
      if (help.dataset.place !== 'over') return;
      helpMode = 'hidden';
      if (focusInHelp()) document.activeElement.blur();
      place();
    },
  };
})();
