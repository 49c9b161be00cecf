// What a first visit to the page downloads: each file of the site as a server that sends the
// build's FILE.gz copies delivers it, their sum, and orvan.js + orvan.wasm gzipped against
// their target. Report-only unless --check, which names a miss and exits 1.
//   node tools/page_bytes.mjs [--check] [--site DIR]
import {existsSync, readdirSync, readFileSync, statSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

// The program: at 2 Mbit/s, a quarter of a second.
export const ProgramTargetBytes = 64 * 1024;

// The bytes a server sends for `name`: its gzipped copy where the build wrote one.
function servedBytes(siteDir, name) {
  const packed = join(siteDir, `${name}.gz`);
  return statSync(existsSync(packed) ? packed : join(siteDir, name)).size;
}

// orvan.js + orvan.wasm gzipped, as the build's copies (or gzip -9 where a site has none).
export function programBytes(siteDir) {
  let bytes = 0;
  for (const name of ['orvan.js', 'orvan.wasm']) {
    const packed = join(siteDir, `${name}.gz`);
    bytes += existsSync(packed) ? statSync(packed).size
                                : gzipSync(readFileSync(join(siteDir, name)), {level: 9}).length;
  }
  return bytes;
}

function report(siteDir, check) {
  const names = readdirSync(siteDir).filter((name) => !name.endsWith('.gz')).sort();
  let total = 0;
  console.log('| file | bytes sent |');
  console.log('|---|---|');
  for (const name of names) {
    const bytes = servedBytes(siteDir, name);
    total += bytes;
    console.log(`| ${name} | ${bytes} |`);
  }
  const program = programBytes(siteDir);
  console.log(`A first visit: ${(total / 1024).toFixed(1)} KB; orvan.js + orvan.wasm ` +
              `${(program / 1024).toFixed(1)} KB gzipped (target ${ProgramTargetBytes / 1024} KB)`);
  if (check && program > ProgramTargetBytes) {
    console.log(`Missed: orvan.js + orvan.wasm ${(program / 1024).toFixed(1)} KB`);
    process.exitCode = 1;
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const at = args.indexOf('--site');
  report(resolve(at >= 0 ? args[at + 1] : 'build-web/site'), args.includes('--check'));
}
