#!/usr/bin/env bash
# Records every golden replay (tests/golden/) anew from the current code: its digests, its final
# state and its final screen as NAME.png. Run it on purpose, after a change meant to alter how a
# game looks or ends, and read the diff (the pictures too) before committing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_packages[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target orvan-headless
for keys in tests/golden/*.keys; do
  tests/golden/replay.sh build/tools/orvan-headless "$(basename "$keys" .keys)" --refresh
done
