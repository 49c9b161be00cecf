// Where the screen, the line under it and the help go. The screen gets the largest whole number
// of device pixels per game pixel that fits, placed on whole device pixels. A room smaller than
// the screen in CSS pixels (a phone) gets the largest fraction that fits instead: a phone of
// 390 CSS pixels at density 3 shows 1.83 device pixels per game pixel rather than 1, and each
// game pixel still gets a device pixel of its own. A room too small even for one device pixel
// per game pixel gets the largest fraction too, so nothing is cut off. The line under the screen takes its own room, so it never covers the screen. The help
// stands beside the screen where it fits whole, and otherwise over it when asked for.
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

  function place() {
    const ratio = window.devicePixelRatio || 1;
    const messageHeight = message.hidden ? 0 : message.offsetHeight;
    const roomWidth = Math.floor(window.innerWidth * ratio);
    const roomHeight = Math.max(0, Math.floor((window.innerHeight - messageHeight) * ratio));
    const scale = scaleIn(roomWidth, roomHeight, ratio);
    const shownWidth = Math.max(1, Math.floor(canvas.width * scale));
    const shownHeight = Math.max(1, Math.floor(canvas.height * scale));

    // The help beside the screen when both fit the room's width and the help its height.
    help.classList.remove('over');
    help.hidden = helpMode === 'hidden';
    const helpWidth = Math.ceil((help.offsetWidth + HelpGap) * ratio);
    const helpFits = !help.hidden && shownWidth + helpWidth <= roomWidth &&
        help.offsetHeight * ratio <= roomHeight;
    const besideWidth = helpFits ? helpWidth : 0;
    const left = Math.max(0, Math.floor((roomWidth - shownWidth - besideWidth) / 2));
    const top = Math.max(0, Math.floor((roomHeight - shownHeight) / 2));
    canvas.style.width = px(shownWidth, ratio);
    canvas.style.height = px(shownHeight, ratio);
    canvas.style.left = px(left, ratio);
    canvas.style.top = px(top, ratio);
    canvas.dataset.scale = String(scale);

    if (helpFits) {
      help.style.left = px(left + shownWidth + Math.ceil(HelpGap * ratio), ratio);
      help.style.top = px(Math.max(0, Math.floor((roomHeight - help.offsetHeight * ratio) / 2)),
                          ratio);
    } else {
      help.style.left = '';
      help.style.top = '';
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

  return {
    place: place,
    // Hides the help where it is seen, shows it (over the screen if need be) where not.
    toggleHelp() {
      helpMode = help.hidden ? 'shown' : 'hidden';
      place();
    },
  };
})();
