#!/usr/bin/env bash
# Replays one golden game headless and compares it with what was recorded: the runner's last
# line and exit status, digests of the screen as seen (PNG) and of the stored indices (PGM),
# and the final state (JSON).
#
#   tests/golden/replay.sh ORVAN_HEADLESS NAME [--refresh]
#
# NAME.keys is the key script, NAME.args the runner's options (seed, size); NAME.expected and
# NAME.json are what the replay must give. --refresh writes them anew instead of comparing.
set -euo pipefail
headless=$1
name=$2
refresh=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

read -ra options <"$here/$name.args"
status=0
"$headless" "${options[@]}" --png "$work/screen.png" --indices "$work/indices.pgm" \
  --state "$work/state.json" "$here/$name.keys" >"$work/out" || status=$?
{
  echo "status $status"
  tail -n 1 "$work/out"
  echo "png $(sha256sum <"$work/screen.png" | cut -d' ' -f1)"
  echo "indices $(sha256sum <"$work/indices.pgm" | cut -d' ' -f1)"
} >"$work/expected"

if [ "$refresh" = --refresh ]; then
  cp "$work/expected" "$here/$name.expected"
  cp "$work/state.json" "$here/$name.json"
  echo "refreshed $name"
  exit 0
fi
diff -u "$here/$name.expected" "$work/expected"
diff -u "$here/$name.json" "$work/state.json"
