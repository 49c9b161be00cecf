#!/usr/bin/env bash
# The .deb installed on this machine as an administrator installs it: the rooms' unit valid,
# hardened and off; the installed orvan-server serving the installed page by default (gzipped
# where asked) and holding a room the installed orvan-headless hosts, traced meanwhile to find
# it within the unit's fences (system calls, socket families, nothing opened for writing); then
# purged, leaving none of its files nor an enabling link behind. Every wait is bounded.
# Usage: installed_server.sh DEB   (as root, or with sudo; refuses if orvan is installed already)
set -euo pipefail
deb=$(realpath "$1")
readonly deb unit=orvan-server.service
readonly unit_file=/usr/lib/systemd/system/$unit wants=/etc/systemd/system/multi-user.target.wants
readonly site=/usr/share/games/orvan/site games=/usr/games
source "$(dirname "$0")/../online/room_lib.sh"
server_pid="" tracer_pid=""
enabled_here=0
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")
installed() { dpkg-query -W -f='${Status}' orvan 2>/dev/null | grep -q "install ok installed"; }

cleanup() {
  [ -z "$server_pid" ] || "${as_root[@]}" kill -KILL "$server_pid" 2>/dev/null || true
  [ -z "$tracer_pid" ] || "${as_root[@]}" kill -KILL "$tracer_pid" 2>/dev/null || true
  ((!enabled_here)) || "${as_root[@]}" rm -f "$wants/$unit"
  ! installed || "${as_root[@]}" timeout 300 apt-get purge -y -qq orvan >/dev/null 2>&1
}
if installed; then
  echo "orvan is installed already: this check installs and purges its own" >&2
  exit 1
fi
exit_steps+=(cleanup)
"${as_root[@]}" timeout 300 apt-get install -y -qq --no-install-recommends "$deb" \
  >"$work/install.out" 2>&1 ||
  fail "apt-get install $deb"
version=$(dpkg-deb --field "$deb" Version)

# The unit as systemd reads it: any complaint fails (an unknown key is only a warning there).
verify=$(timeout 60 systemd-analyze verify "$unit_file" 2>&1) ||
  fail "systemd-analyze verify: $verify"
[[ -z $verify ]] || fail "systemd-analyze verify: $verify"
# Each setting the unit must have, as docs/online.md draws the service: no privileges, no
# writable folder, nothing but IP sockets, no reach into the kernel, the clock or other
# processes, started by nothing but multi-user once enabled.
declare -A wanted=(
  [Service.DynamicUser]=yes [Service.NoNewPrivileges]=yes [Service.ProtectSystem]=strict
  [Service.ProtectHome]=yes [Service.PrivateTmp]=yes [Service.PrivateDevices]=yes
  [Service.CapabilityBoundingSet]="" [Service.RestrictAddressFamilies]="AF_INET AF_INET6"
  [Service.SystemCallFilter]=@system-service [Service.Restart]=on-failure
  [Install.WantedBy]=multi-user.target [Unit.Documentation]="man:orvan-server(6)"
  [Service.SystemCallArchitectures]=native [Service.MemoryDenyWriteExecute]=yes
  [Service.LockPersonality]=yes [Service.RestrictNamespaces]=yes [Service.RestrictRealtime]=yes
  [Service.ProtectClock]=yes [Service.ProtectHostname]=yes [Service.ProtectKernelLogs]=yes
  [Service.ProtectKernelModules]=yes [Service.ProtectKernelTunables]=yes
  [Service.ProtectControlGroups]=yes [Service.ProtectProc]=invisible [Service.ProcSubset]=pid
  [Service.UMask]=0077
)
declare -A found=()
section=""
while IFS= read -r line; do
  [[ $line =~ ^\[(.*)\]$ ]] && { section=${BASH_REMATCH[1]}; continue; }
  [[ $line =~ ^([A-Za-z]+)=(.*)$ ]] && found[$section.${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
done <"$unit_file"
for key in "${!wanted[@]}"; do
  [[ -v found[$key] && ${found[$key]} == "${wanted[$key]}" ]] ||
    fail "$unit: $key is '${found[$key]-(missing)}', not '${wanted[$key]}'"
done
exec_start=${found[Service.ExecStart]-}
[[ $exec_start == "$games/orvan-server --listen "* && $exec_start == *" --site $site"* ]] ||
  fail "$unit: ExecStart=$exec_start"
# The server takes the unit's options: with --help last it parses them all, then answers.
read -ra command <<<"$exec_start"
"${command[@]}" --help >"$work/unit-options.out" 2>&1 || fail "the unit's options are refused"

# Off until enabled: no enabling link, and systemd says so.
links=$(find /etc/systemd/system -name "$unit" 2>/dev/null)
[[ -z $links ]] || fail "enabled on install: $links"
state=$(systemctl is-enabled "$unit" 2>&1) || true
[[ $state == disabled ]] || fail "systemctl is-enabled $unit: $state"

# The installed server's command line.
[[ $("$games/orvan-server" --version) == "orvan-server $version" ]] ||
  fail "orvan-server --version: '$("$games/orvan-server" --version 2>&1)'"
[[ $("$games/orvan-server" --help | head -n 1) == "usage: orvan-server "* ]] ||
  fail "orvan-server --help: '$("$games/orvan-server" --help 2>&1)'"
status=0
"$games/orvan-server" --port 65536 >"$work/refused.out" 2>"$work/refused.err" || status=$?
[[ $status == 2 && $(wc -l <"$work/refused.err") == 1 && ! -s $work/refused.out ]] ||
  fail "orvan-server --port 65536: exit $status"

# The installed server on a free port, its page the default one, as the unit has it run: a user
# of no privileges (65534, as a dynamic user has none either), no capabilities, no new
# privileges. Every system call it makes is written down (each line starts with the caller's
# process id), into a file that user may write.
chmod 0711 "$work"
: >"$work/server.trace"
chmod 0666 "$work/server.trace"
"${as_root[@]}" setpriv --reuid=65534 --regid=65534 --clear-groups --no-new-privs \
  --bounding-set=-all --inh-caps=-all \
  strace -f -qq -o "$work/server.trace" "$games/orvan-server" --port 0 >"$work/server.out" \
  2>"$work/server.err" &
tracer_pid=$!
url=$(first_line "$work/server.out") || fail "the installed server gave no address"
server_pid=$(first_line "$work/server.trace" | cut -d ' ' -f 1) || fail "no trace of the server"
[[ $(ps -o uid= -p "$server_pid" | tr -d ' ') == 65534 ]] || fail "the server runs as another user"
[[ $url =~ ^http://127\.0\.0\.1:[0-9]+/$ ]] || fail "the server's address '$url'"
grep -q " from $site\$" "$work/server.err" || fail "the server does not serve $site by default"

# GET PATH [ENCODING]: the body into $work/body, the headers into $work/headers.
get() {
  curl --silent --show-error --fail --max-time 20 ${2:+-H "Accept-Encoding: $2"} \
    -D "$work/headers" -o "$work/body" "${url%/}$1" || fail "GET $1"
}
header() { tr -d '\r' <"$work/headers" | sed -n "s/^$1: //Ip" | head -n 1; }
# Each file as served, plain and asked for gzip: its type, its encoding, the very bytes on disk.
while read -r path file type; do
  get "$path"
  cmp -s "$work/body" "$site/$file" || fail "GET $path is not the installed $file"
  [[ $(header Content-Type) == "$type"* && -z $(header Content-Encoding) ]] ||
    fail "GET $path: type '$(header Content-Type)', encoding '$(header Content-Encoding)'"
  get "$path" gzip
  cmp -s "$work/body" "$site/$file.gz" || fail "GET $path (gzip) is not the installed $file.gz"
  [[ $(header Content-Type) == "$type"* && $(header Content-Encoding) == gzip ]] ||
    fail "GET $path (gzip): type '$(header Content-Type)', encoding '$(header Content-Encoding)'"
done <<'EOF'
/ index.html text/html
/orvan.wasm orvan.wasm application/wasm
/orvan.js orvan.js text/javascript
EOF

# A room on it: the installed runner hosts, prints the invite, quits from the menu with Q.
echo "1000 113" >"$work/host.keys"
status=0
timeout 60 "$games/orvan-headless" --host "$url" --record "$work/room.rec" "$work/host.keys" \
  >"$work/host.out" 2>"$work/host.err" || status=$?
[[ $status == 0 ]] || fail "the hosting runner: exit $status"
invite=$(head -n 1 "$work/host.out")
[[ $invite =~ ^${url}\?room=[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{6}\&key=[0-9a-f]{32}$ ]] ||
  fail "the invite '$invite' is not ${url}?room=CODE&key=KEY"
[[ $(tail -n 1 "$work/host.out") == "ended: exit 0 at "* ]] ||
  fail "the hosting runner ended '$(tail -n 1 "$work/host.out")'"
# Its recording of the room replays offline to the same end.
[[ $("$games/orvan-headless" "$work/room.rec" | tail -n 1) == "$(tail -n 1 "$work/host.out")" ]] ||
  fail "the room's recording replays otherwise"
"${as_root[@]}" kill -TERM "$server_pid"
status=0
wait "$tracer_pid" || status=$?  # the tracer ends with the server's own status
server_pid="" tracer_pid="" tracer_pid=""
[[ $status == 0 ]] || fail "the server stopped by SIGTERM: exit $status"

# What the server did, page and room alike, as the unit would let it under systemd: only calls of
# its SystemCallFilter set (as systemd itself expands it), sockets of its RestrictAddressFamilies,
# and nothing opened for writing (ProtectSystem=strict).
declare -A allowed=() expanded=()
expand_filter() {
  local name
  expanded[$1]=1
  while read -r name; do
    if [[ $name != @* ]]; then
      allowed[$name]=1
    elif [[ ! -v expanded[$name] ]]; then
      expand_filter "$name"
    fi
  done < <(systemd-analyze syscall-filter "$1" | tail -n +2 | grep -v '^ *#' |
    awk 'NF { print $1 }')
}
read -ra filter <<<"${found[Service.SystemCallFilter]}"
for name in "${filter[@]}"; do
  if [[ $name == @* ]]; then expand_filter "$name"; else allowed[$name]=1; fi
done
((${#allowed[@]} > 100)) ||
  fail "systemd-analyze expands ${found[Service.SystemCallFilter]} to ${#allowed[@]} calls"
calls=$(sed -E 's/^[0-9]+ +//' "$work/server.trace" | sed -nE 's/^([a-z0-9_]+)\(.*/\1/p' | sort -u)
[[ $calls == *accept* && $calls == *openat* ]] || fail "the trace holds no accept or openat: $calls"
for call in $calls; do
  [[ -v allowed[$call] ]] ||
    fail "the server calls $call, outside ${found[Service.SystemCallFilter]}"
done
families=$(grep -oE 'socket\(AF_[A-Z0-9]+' "$work/server.trace" | cut -d '(' -f 2 | sort -u)
for family in $families; do
  [[ " ${found[Service.RestrictAddressFamilies]} " == *" $family "* ]] ||
    fail "the server opens an $family socket"
done
writes=$(grep -E 'open(at)?\(.*O_(WRONLY|RDWR|CREAT)' "$work/server.trace" || true)
[[ -z $writes ]] || fail "the server opens for writing: $writes"

# Enabled by the administrator, then removed: the setting stays, like any other; purged, it goes,
# and so does every file the package brought.
"${as_root[@]}" systemctl enable "$unit" >/dev/null 2>&1 || fail "systemctl enable $unit"
enabled_here=1
[[ -L $wants/$unit ]] || fail "systemctl enable made no link in $wants"
"${as_root[@]}" timeout 300 apt-get remove -y -qq orvan >/dev/null 2>&1 ||
  fail "apt-get remove orvan"
[[ -L $wants/$unit ]] || fail "apt-get remove took the administrator's enabling link"
"${as_root[@]}" timeout 300 apt-get purge -y -qq orvan >/dev/null 2>&1 || fail "apt-get purge orvan"
[[ ! -e $wants/$unit && ! -L $wants/$unit ]] || fail "the enabling link outlived the purge"
left=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | while read -r path; do
  [[ $path == */ || ! -e $path ]] || echo "$path"
done)
[[ -z $left ]] || fail "left after purge: $left"
[[ ! -e $site ]] || fail "$site left after purge"
echo "installed server checks passed"
