#!/usr/bin/env bash
# Builds Kolvar Orvan and its headless runner (without the test suites) and starts the game in a
# window; arguments go to the game (`scripts/play.sh --scale 2`, `scripts/play.sh --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_packages[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DORVAN_WARNINGS_AS_ERRORS=OFF >/dev/null
cmake --build build --target orvan orvan-headless -j"$(nproc)"
# The game says itself, in one line, why graphics could not start.
exec build/src/orvan "$@"
