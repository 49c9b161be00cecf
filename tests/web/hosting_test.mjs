// The page as scripts/web.sh serves it: each file with its MIME type, the gzipped file in its
// place where the browser takes gzip, the plain one where it does not, and the game playing.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {get} from 'node:http';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {gunzipSync} from 'node:zlib';

import {
  canvasRgb, compareRgb, headlessExe, launchBrowser, openPage, runHeadless, siteDir,
  startWebServer, waitForState,
} from './page_driver.mjs';

let server;

before(async () => {
  server = await startWebServer(siteDir);
});

after(() => server?.close());

// The files, their types as a static host must send them, and whether they come gzipped.
const files = [
  {path: '', file: 'index.html', type: 'text/html; charset=utf-8', packed: true},
  {path: 'orvan.js', type: 'text/javascript; charset=utf-8', packed: true},
  {path: 'orvan.wasm', type: 'application/wasm', packed: true},
  {path: 'orvan.webmanifest', type: 'application/manifest+json', packed: true},
  {path: 'icon-192.png', type: 'image/png', packed: false},
];

test('each file comes with its type, gzipped where the browser takes gzip and plain where it does not', async () => {
  for (const {path, file, type, packed} of files) {
    const original = readFileSync(join(siteDir, file ?? path));
    if (packed) {
      const beside = readFileSync(join(siteDir, `${file ?? path}.gz`));
      assert.ok(gunzipSync(beside).equals(original), `${path}.gz is not the file gzipped`);
    }
    for (const [accept, compressed] of [['gzip, deflate, br', packed], ['identity', false],
                                        ['gzip;q=0, br', false], ['', false]]) {
      // Node's fetch would unpack on its own; the raw bytes tell what the server sent.
      const response = await new Promise((done, failed) => {
        get(server.url + path, {headers: {'Accept-Encoding': accept}}, (reply) => {
          const chunks = [];
          reply.on('data', (chunk) => chunks.push(chunk));
          reply.on('end', () => done({headers: reply.headers, body: Buffer.concat(chunks),
                                      status: reply.statusCode}));
        }).on('error', failed);
      });
      const what = `${path || '/'} with Accept-Encoding "${accept}"`;
      assert.equal(response.status, 200, what);
      assert.equal(response.headers['content-type'], type, what);
      assert.equal(response.headers['content-encoding'], compressed ? 'gzip' : undefined, what);
      const body = compressed ? gunzipSync(response.body) : response.body;
      assert.ok(body.equals(original), `${what}: not the file`);
    }
  }
});

test('the page served compressed plays as the headless run', async () => {
  const chromium = await launchBrowser();
  try {
    const page = await openPage(chromium.browser, `${server.url}?seed=9`);
    await waitForState(page, 'waiting');
    await page.keyboard.press('KeyS');
    await waitForState(page, 'waiting');
    const expected = runHeadless(headlessExe, 9, '0 83\n');
    const {differing} = compareRgb(await canvasRgb(page), expected.screen.rgb, 640);
    assert.equal(differing, 0);
    assert.deepEqual(page.errors, []);
  } finally {
    await chromium.close();
  }
});
