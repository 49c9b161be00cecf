#!/usr/bin/env bash
# Draws the README's screenshot, docs/screenshot.png, from a headless run of the committed key
# script docs/screenshot.keys: a three-player game ten seconds in.
#   scripts/screenshot.sh [ORVAN_HEADLESS]   (without it, builds build/tools/orvan-headless)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 1 ]; then
  echo "usage: scripts/screenshot.sh [ORVAN_HEADLESS]" >&2
  exit 2
fi
headless=${1:-}
if [ -z "$headless" ]; then
  source scripts/packages.sh
  ensure_packages "${build_packages[@]}"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target orvan-headless
  headless=build/tools/orvan-headless
fi

# The run must stop at its time limit: a game over or a program ended before it means the keys
# no longer play the game they were written for.
status=0
last=$("$headless" --seed 8 --until 10000 --png docs/screenshot.png docs/screenshot.keys) ||
  status=$?
last=$(tail -n 1 <<<"$last")
if [ "$status" -ne 0 ] || [ "$last" != "stopped: time limit at 10000 ms" ]; then
  echo "scripts/screenshot.sh: docs/screenshot.keys no longer plays to its time limit" \
    "(exit $status, '$last')" >&2
  exit 1
fi
echo "docs/screenshot.png drawn"
