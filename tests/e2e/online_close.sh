#!/usr/bin/env bash
# A host window closed in a room, in the menu and in the middle of a game, ends as a window
# closed offline does: exit 0, and a recording that ends at its `end` line with no Ctrl+Break,
# so that its replay stops where the window was instead of on the break screen.
#   ORVAN_SERVER=... (and window_lib.sh's programs) online_close.sh
source "$(dirname "$0")/window_lib.sh"

start_display
start_room_server

for where in menu game; do
  rec="$WORK/$where.rec"
  start_game --host --server "$SERVER_URL" --record "$rec"
  wait_for 20 test -s "$WORK/game.out" || fail "$where: no invite link: $(cat "$WORK/game.err")"
  [ "$where" = game ] && start_play
  "$SEND_CLOSE_REQUEST" "$WINDOW"
  expect_exit 0
  ! grep -q ' break$' "$rec" || fail "$where: the close was recorded as Ctrl+Break: $(tail -n2 "$rec")"
  tail -n1 "$rec" | grep -Eqx '[0-9]+ end' || fail "$where: the recording has no end line"
  code=0
  "$ORVAN_HEADLESS" "$rec" >"$WORK/$where.replay" || code=$?
  ((code == 0)) || fail "$where: the recording replays to exit $code: $(cat "$WORK/$where.replay")"
done
echo "a host window closed in a room ends as offline: exit 0, no Ctrl+Break recorded"
