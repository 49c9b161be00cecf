#!/usr/bin/env bash
# Builds Kolvar Orvan and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_packages[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DORVAN_WARNINGS_AS_ERRORS=OFF >/dev/null
cmake --build build --target orvan -j"$(nproc)"
exec build/src/orvan
