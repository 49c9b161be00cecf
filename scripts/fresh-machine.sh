#!/usr/bin/env bash
# The README's commands on a fresh Debian 12, before a release and whenever the set-up changes
# (not part of CI): a bare Debian 12 root made with debootstrap (git its only addition), this
# repository's committed HEAD cloned into it, and there, as a newcomer would run them, first
# `scripts/web.sh` until it serves the page, then `scripts/play.sh` (which, with no display,
# must say so in one line) and `scripts/test.sh`. About 20 minutes on 15 cores; needs root,
# debootstrap and the network to Debian's mirror. Each step's time and the packages' download
# size end the log, which is also kept in the root as /root/fresh-machine.log.
#   scripts/fresh-machine.sh [FOLDER]   the root goes into FOLDER (new or empty), else into a
#                                       temporary folder, removed at the end when all passed
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
mirror=http://deb.debian.org/debian

[ "$(id -u)" -eq 0 ] || { echo "fresh-machine.sh: needs root (debootstrap, chroot, mounts)" >&2; exit 2; }
command -v debootstrap >/dev/null ||
  { echo "fresh-machine.sh: needs debootstrap (apt-get install debootstrap)" >&2; exit 2; }
if [ $# -ge 1 ]; then
  root=$(mkdir -p "$1" && cd "$1" && pwd)
  [ -z "$(ls -A "$root")" ] || { echo "fresh-machine.sh: $root is not empty" >&2; exit 2; }
  remove_root=0
else
  root=$(mktemp -d "${TMPDIR:-/tmp}/orvan-fresh.XXXXXX")
  remove_root=1
fi
# A machine's / is open to every user (apt's downloads run as _apt, the package's server as its
# own user).
chmod 755 "$root"
echo "fresh-machine.sh: the root is $root"

echo "debootstrap bookworm ..."
debootstrap --include=git bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -n 20 "$root.debootstrap.log" >&2; exit 1; }
rm -f "$root.debootstrap.log"
# As a fresh installation has them: the point releases' and the security updates.
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
# This machine's own certificate authorities, as another machine on its network would have them
# (one that inspects TLS): the root's ca-certificates takes them in once it is installed.
mkdir -p "$root/usr/local/share/ca-certificates"
cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" 2>/dev/null || true
printf '127.0.0.1 localhost\n::1 localhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
git clone --quiet --no-hardlinks "$repo" "$root/root/orvan"

# What runs inside, as root of the fresh machine.
cat >"$root/root/fresh-run.sh" <<'EOF'
set -uo pipefail
cd /root/orvan
failed=0
timed() {  # NAME COMMAND...: runs it, says its time and exit code
  local name=$1 start=$SECONDS code=0
  shift
  "$@" || code=$?
  echo "fresh machine: $name: exit $code after $((SECONDS - start)) s"
  return "$code"
}
# scripts/web.sh serves until stopped: on a port of its own, stopped once the page answers.
serves() {  # PORT
  (
    exec 5<>"/dev/tcp/127.0.0.1/$1" || exit 1
    printf 'GET / HTTP/1.0\r\n\r\n' >&5
    read -r _ status _ <&5
    [ "$status" = 200 ]
  ) 2>/dev/null
}
web() {
  local port=$((20000 + RANDOM % 20000)) pid
  scripts/web.sh --port "$port" &
  pid=$!
  for _ in $(seq 3600); do
    serves "$port" && { kill "$pid"; wait "$pid" 2>/dev/null; return 0; }
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return 1; }
    sleep 1
  done
  kill "$pid"
  return 1
}
# With no display the game says so in one line and exits 1; the runner is built beside it.
play() {
  local code=0
  scripts/play.sh 2>/root/play.err || code=$?
  cat /root/play.err >&2
  [ "$code" = 1 ] && grep -q "no display was found" /root/play.err && [ -x build/tools/orvan-headless ]
}
timed web.sh web || failed=1
timed play.sh play || failed=1
timed test.sh scripts/test.sh || failed=1
echo "fresh machine: packages downloaded: $(du -sh /var/cache/apt/archives | cut -f1)"
exit "$failed"
EOF

# A mount namespace of its own, gone with this script: the root bind-mounted on itself (the
# network namespaces' tools need / to be a mount point), /proc, /sys and /dev inside it.
code=0
unshare --mount --propagation private bash -c '
  set -e
  root=$1
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
    ${NODE_EXTRA_CA_CERTS:+NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt} \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash /root/fresh-run.sh
' _ "$root" 2>&1 | tee "$root/root/fresh-machine.log" || code=$?

if ((code == 0)); then
  echo "fresh-machine.sh: all passed"
  ((!remove_root)) || rm -rf "$root"
else
  echo "fresh-machine.sh: failed (exit $code); the root and its log stay in $root" >&2
fi
exit "$code"
