#!/usr/bin/env bash
# Builds the game as a web page into build-web/site/ (index.html, orvan.js, orvan.wasm and the
# rest: static files any web server can host, each text file also gzipped beside it) and serves
# that folder at http://127.0.0.1:8000/ with orvan-server (built natively in build/), which also
# holds the rooms for online play on the same port, compressed where the browser takes it.
# scripts/web_server.py serves the folder alone as any static host would.
#   scripts/web.sh [--port N]   build and serve (Ctrl+C stops the server)
#   scripts/web.sh --lan        the same on every IPv4 address of the machine, printing the links
#                               that others on its networks can open (and invite to)
#   scripts/web.sh --build      only build
#   scripts/web.sh --icons      draw the page's icons again (src/backends/page/icons/) with the
#                               desktop entry's orvan-icon, built natively in build/
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

usage() {
  echo "usage: scripts/web.sh [--build] [--lan] [--port N] | --icons" >&2
  exit 2
}

# build/ as another command left it, or on a fresh clone without the test suites, whose
# GoogleTest this command does not install.
configure_native() {
  local options=()
  [ -f build/CMakeCache.txt ] || options=(-DBUILD_TESTING=OFF)
  cmake -S . -B build "${options[@]}" >/dev/null
}

port=8000
serve=1
listen=127.0.0.1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) serve=0 ;;
    --lan) listen=0.0.0.0 ;;
    --icons)
      [ $# -eq 1 ] || usage
      configure_native
      cmake --build build --target orvan-icon -j"$(nproc)" >/dev/null
      for size in 32 192 512; do
        build/tools/orvan-icon "$size" "src/backends/page/icons/icon-$size.png"
      done
      build/tools/orvan-icon --maskable 512 src/backends/page/icons/icon-maskable-512.png
      echo "The page's icons: src/backends/page/icons/"
      exit 0
      ;;
    --port)
      [ $# -ge 2 ] || usage
      if ! [[ "$2" =~ ^[0-9]{1,5}$ ]] || [ "$2" -lt 1 ] || [ "$2" -gt 65535 ]; then
        echo "scripts/web.sh: --port takes a number from 1 to 65535, not '$2'" >&2
        exit 2
      fi
      port=$2
      shift
      ;;
    *) usage ;;
  esac
  shift
done

ensure_packages "${web_packages[@]}"
# Debian's emcc finds its JavaScript modules (acorn, ...) only here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DORVAN_WITH_SDL=OFF >/dev/null
cmake --build build-web -j"$(nproc)"
echo "The page: build-web/site/"
[ "$serve" -eq 1 ] || exit 0

ensure_packages "${build_packages[@]}"
configure_native
cmake --build build --target orvan-server -j"$(nproc)" >/dev/null
if [ "$listen" != 127.0.0.1 ]; then
  echo "Others on this machine's networks open the page (and host or join rooms) at:"
  scripts/lan_links.sh "$port" | sed 's/^/  /'
fi
exec build/server/orvan-server --listen "$listen" --port "$port" --site build-web/site
