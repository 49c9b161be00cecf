#!/usr/bin/env bash
# Replays one golden game headless and compares it with what was recorded: the runner's last
# line and exit status, digests of the screen as seen (PNG) and of the stored indices (PGM),
# the final screen itself (NAME.png, kept so that a changed game shows in review as a changed
# picture) and the final state (JSON).
#
#   tests/golden/replay.sh ORVAN_HEADLESS NAME [--refresh]
#
# NAME.keys is the key script, NAME.args the runner's options (seed, size); NAME.expected,
# NAME.png and NAME.json are what the replay must give. --refresh writes them anew instead of
# comparing. The run's outputs go to $GOLDEN_OUTPUT_DIR/NAME (a fresh folder under $TMPDIR when
# that is unset); they are removed when the replay matches and kept for inspection when not.
set -euo pipefail
headless=$1
name=$2
refresh=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
if [ -n "${GOLDEN_OUTPUT_DIR:-}" ]; then
  work=$GOLDEN_OUTPUT_DIR/$name
  rm -rf "$work"
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/orvan-golden-$name.XXXXXX")
fi

read -ra options <"$here/$name.args"
status=0
"$headless" "${options[@]}" --png "$work/screen.png" --indices "$work/indices.pgm" \
  --state "$work/state.json" "$here/$name.keys" >"$work/out" 2>"$work/err" || status=$?
digest() { if [ -f "$1" ]; then sha256sum <"$1" | cut -d' ' -f1; else echo "(not written)"; fi; }
{
  echo "status $status"
  tail -n 1 "$work/out"
  echo "png $(digest "$work/screen.png")"
  echo "indices $(digest "$work/indices.pgm")"
} >"$work/expected"

if [ "$refresh" = --refresh ]; then
  cp "$work/expected" "$here/$name.expected"
  cp "$work/screen.png" "$here/$name.png"
  cp "$work/state.json" "$here/$name.json"
  rm -rf "$work"
  echo "refreshed $name"
  exit 0
fi

matches=true
diff -u "$here/$name.expected" "$work/expected" >"$work/expected.diff" || matches=false
diff -u "$here/$name.json" "$work/state.json" >"$work/state.diff" 2>&1 || matches=false
if ! cmp -s "$here/$name.png" "$work/screen.png"; then
  echo "the final screen differs from $name.png" >"$work/screen.diff"
  matches=false
fi
if $matches; then
  rm -rf "$work"
  exit 0
fi
cat "$work"/*.diff
echo "golden replay $name differs; its outputs (screen.png, indices.pgm, state.json, out, err)" \
  "are kept in $work, the recorded ones in $here" >&2
exit 1
