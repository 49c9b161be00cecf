// After one visit the page works offline: its service worker keeps this build's files. A page
// opened from a file, or where the browser refuses workers, simply runs without it.
// Included at the top of orvan.js.
(function () {
  'use strict';
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('service-worker.js').catch(() => {});
})();
