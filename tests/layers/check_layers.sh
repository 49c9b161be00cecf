#!/usr/bin/env bash
# The build's include check against a table of includes written from src/README.md: each row a
# folder, a header it includes, and whether the build must let it. A bare name is a header
# beside the file (probe.h is the file itself).
#   check_layers.sh CHECK_SCRIPT TABLE
set -euo pipefail
check=$1
table=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# A header a refused include names exists, so a path leading out of a folder (../) finds it
# beside the file as the compiler would.
mkdir -p "$root/backends/window"
printf '#pragma once\n' >"$root/backends/window/window.h"

cases=(
  "game|\"services/graphics.h\"|allowed"
  "game|\"state/game_state.h\"|allowed"
  "game|\"menu/main_menu.h\"|refused"
  "game|\"backends/window/window.h\"|refused"
  "menu|\"services/active_backend.h\"|refused"
  "services|\"services/active_backend.h\"|allowed"
  "services|\"state/game_state.h\"|refused"
  "program|\"recording/recording_file.h\"|refused"
  "program|\"programs/command_line.h\"|refused"
  "recording|\"services/backend.h\"|allowed"
  "recording|\"program/program.h\"|refused"
  "state|\"runner/runner.h\"|refused"
  "backends/headless|\"recording/scripted_key.h\"|allowed"
  "backends/headless|\"backends/window/window.h\"|refused"
  "backends/shared|\"recording/scripted_key.h\"|refused"
  "programs|\"backends/window/window.h\"|allowed"
  "programs|\"support/headless_run_helper.h\"|refused"
  "game|<SDL2/SDL.h>|refused"
  "game|<SDL_events.h>|refused"
  "backends/window|<SDL.h>|allowed"
  "backends/window|<X11/Xlib.h>|allowed"
  "backends/page|<SDL.h>|refused"
  "backends/page|<emscripten.h>|allowed"
  "recording|<emscripten/html5.h>|refused"
  "game|<vector>|allowed"
  "online|\"program/program.h\"|allowed"
  "online|\"backends/shared/room_connection.h\"|refused"
  "program|\"online/online_game.h\"|refused"
  "backends/shared|\"online/packet.h\"|allowed"
  "options|\"recording/shown_argument.h\"|allowed"
  "options|\"programs/command_line.h\"|refused"
  "input|\"backends/shared/palette.h\"|refused"
  "rooms|\"services/backend.h\"|allowed"
  "rooms|\"online/packet.h\"|refused"
  "rooms|\"room_client/room_connection.h\"|refused"
  "online|\"rooms/seats.h\"|allowed"
  "online|\"room_client/room_link.h\"|refused"
  "room_client|\"online/peer_link.h\"|allowed"
  "room_client|\"backends/shared/palette.h\"|refused"
  "backends/page|\"room_client/room_arrivals.h\"|allowed"
  "server|\"rooms/room_messages.h\"|allowed"
  "server|\"options/option_table.h\"|allowed"
  "server|\"probe.h\"|allowed"
  "server|\"backends/window/window.h\"|refused"
  "server|\"backends/shared/palette.h\"|refused"
  "server|\"../backends/window/window.h\"|refused"
  "server|\"room_client/room_connection.h\"|refused"
  "server|\"online/online_game.h\"|refused"
  "game|\"server/rooms.h\"|refused"
  "game|\"probe_elsewhere.h\"|refused"
)
failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r folder include expected <<<"$row"
  mkdir -p "$root/$folder"
  file="$root/$folder/probe.h"
  printf '#pragma once\n#include %s\n' "$include" >"$file"
  printf '%s' "$file" >"$root/list"
  if cmake "-DLIST=$root/list" "-DTABLE=$table" "-DSTAMP=$root/stamp" "-DROOT=$root/" \
      -P "$check" >"$root/out" 2>&1; then
    got=allowed
  else
    got=refused
  fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $folder/ including $include was $got, should be $expected"
    cat "$root/out"
    failures=$((failures + 1))
  fi
  rm -f "$file"
done
[ "$failures" -eq 0 ] && echo "${#cases[@]} includes judged as the layers say"
[ "$failures" -eq 0 ]
