# A socat forwarder between one member and orvan-server, for the tests that break a member's
# connection: killed, it ends the member's TCP with no WebSocket close. Sourced; the caller ends
# it (FORWARD_PID) with the rest of its programs.
FORWARD_PID=
FORWARD_PORT=0  # 0 until the first one listens, on a free port; each next takes the same

# Starts a forwarder on FORWARD_PORT that carries one connection to 127.0.0.1:SERVER-PORT, each
# chunk logged to LOG ("> " from the member); returns once it listens, false if not within 10 s.
start_forwarder() {  # SERVER-PORT LOG
  socat -d -d -x -v "TCP-LISTEN:$FORWARD_PORT,bind=127.0.0.1,reuseaddr" "TCP:127.0.0.1:$1" \
    2>"$2" &
  FORWARD_PID=$!
  local line
  for _ in $(seq 100); do
    line=$(grep -m 1 -o 'listening on AF=2 127.0.0.1:[0-9]*' "$2" || true)
    [ -n "$line" ] && { FORWARD_PORT=${line##*:}; return 0; }
    sleep 0.1
  done
  return 1
}

# Kills the forwarder, as a network that breaks; it may have ended already, with its connection.
break_forwarder() {
  kill -KILL "$FORWARD_PID" 2>/dev/null || true
  wait "$FORWARD_PID" 2>/dev/null || true
}
