// After one visit the page works offline: its service worker keeps this build's files. A page
// opened from a file, or where the browser refuses workers, simply runs without it.
// A new build's worker takes over a page that an older one served: the page then says that a
// new version is ready and loads it at the next natural point, its own menu (never in a room,
// where the menu is the room's), keeping the last game's recording across the reload. Whether
// a new build is there is asked at each load and, in a tab left open, at the menu at most once
// an hour. Included in orvan.js after page_recording.js.
(function () {
  'use strict';
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const CheckEveryMs = 3600 * 1000;
  const canvas = document.getElementById('screen');
  // Served by a worker: a worker that takes the page over now is a new build's.
  const servedByWorker = navigator.serviceWorker.controller !== null;
  let registration = null;
  let checkedAt = performance.now();
  let ready = false;

  function atOwnMenu() {
    return OrvanPage.mode() === 'live' && canvas.dataset.state === 'waiting' &&
           !OrvanPage.inRoom() && _OrvanAtMenu() === 1;
  }

  function atMenu() {
    if (!atOwnMenu()) return;
    if (ready) {
      OrvanRecording.keepAcrossReload();
      window.location.reload();
    } else if (registration && performance.now() - checkedAt > CheckEveryMs) {
      checkedAt = performance.now();
      registration.update().catch(() => {});
    }
  }

  // Once the program runs, the page has fetched its files: the worker takes them from the
  // browser's cache instead of fetching them a second time.
  OrvanPage.whenReady(() => navigator.serviceWorker.register('service-worker.js').then((made) => {
    registration = made;
  }, () => {}));
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!servedByWorker || ready) return;
    ready = true;
    OrvanPage.say('Nova verze stranky je pripravena: nacte se v menu.');
    OrvanPage.whenReady(atMenu);
  });
  new MutationObserver(atMenu).observe(canvas, {attributeFilter: ['data-state']});
})();
