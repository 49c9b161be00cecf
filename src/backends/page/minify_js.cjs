// node minify_js.cjs FILE: rewrites FILE (emcc's orvan.js, the page's scripts at its top) smaller
// with Debian's terser (node-terser, found through NODE_PATH=/usr/share/nodejs). Top-level names
// stay as they are: index.html, the page's scripts and the tests reach the page's objects and
// the program's exports by them.
'use strict';
const {readFileSync, writeFileSync} = require('node:fs');
const {minify} = require('terser');

const file = process.argv[2];
minify(readFileSync(file, 'utf8'), {compress: true, mangle: true, toplevel: false})
    .then((result) => writeFileSync(file, result.code))
    .catch((error) => {
      console.error(`minify_js.cjs: ${file}: ${error.message}`);
      process.exit(1);
    });
