#!/usr/bin/env bash
# The package's maintainer scripts against a model of systemd (no systemd needed): stand-ins for
# systemctl, deb-systemd-invoke and sleep write down every call, the units' states come from a
# table, and the scripts' systemd folders point into a scratch root. Each case's calls are the
# ones the design asks for: an upgrade restarts the single server and then every running process
# behind HAProxy one at a time, a pause for the balancer between two, a failed one not stopping
# the rest; a removal stops them all; a purge takes every enabling link of the package's units.
#   maintainer_scripts.sh PACKAGE_SCRIPTS_DIR
set -euo pipefail
scripts=$(realpath "${1:-$(dirname "$0")/../../data/package}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The stand-ins, on PATH first. Units are lines of "UNIT STATE" in $model/units; a unit named in
# $model/failing fails its restart.
mkdir -p "$work/bin"
cat >"$work/bin/systemctl" <<'STUB'
#!/usr/bin/env bash
set -eu
args=" $* "
if [[ $args == *" daemon-reload "* ]]; then echo "daemon-reload" >>"$model/calls"; exit 0; fi
if [[ $args == *" list-units "* ]]; then
  [[ $args == *" --state=active "* && $args == *" --plain "* && $args == *" --no-legend "* ]] ||
    { echo "list-units $*" >>"$model/calls"; exit 1; }
  pattern=${*: -1}
  while read -r unit state; do
    # shellcheck disable=SC2053
    [[ $state == active && $unit == $pattern ]] &&
      echo "$unit loaded active running Kolvar Orvan online rooms"
  done <"$model/units"
  exit 0
fi
echo "systemctl $*" >>"$model/calls"
STUB
cat >"$work/bin/deb-systemd-invoke" <<'STUB'
#!/usr/bin/env bash
set -eu
[ ! -e "$model/busy" ] || echo "OVERLAP $*" >>"$model/calls"
: >"$model/busy"
echo "$*" >>"$model/calls"
rm -f "$model/busy"
for unit in "${@:2}"; do ! grep -qx "$unit" "$model/failing" || exit 1; done
STUB
# shellcheck disable=SC2016 # expanded by the stand-in
printf '#!/bin/sh\necho pause >>"$model/calls"\n' >"$work/bin/sleep"
chmod +x "$work/bin"/*

# Each script as shipped, its systemd folders moved into the scratch root (every one of them,
# or the copy would reach the real ones).
root="$work/root"
for script in postinst prerm postrm; do
  sed -e "s|/run/systemd/system|$root/run/systemd/system|g" \
    -e "s|/etc/systemd/system|$root/etc/systemd/system|g" "$scripts/$script" >"$work/$script"
  ! grep -q ' /run/\| /etc/' "$work/$script" || fail "$script names a folder outside the root"
done
wants="$root/etc/systemd/system/multi-user.target.wants"

export model="$work/model"
units="orvan-server.service active
orvan-server@8001.service active
orvan-server@8002.service inactive
orvan-server@8003.service active
orvan-server@8004.service deactivating
orvan-server@8005.service active
other@8001.service active"
# run CASE SYSTEMD(yes/no) FAILING SCRIPT ARGS... then the expected calls on stdin, one a line.
run() {
  local name=$1 systemd=$2 failing=$3 script=$4
  shift 4
  rm -rf "$model" "$root/run"
  mkdir -p "$model"
  [ "$systemd" = no ] || mkdir -p "$root/run/systemd/system"
  echo "$units" >"$model/units"
  tr ' ' '\n' <<<"$failing" >"$model/failing"
  : >"$model/calls"
  local status=0
  PATH="$work/bin:$PATH" timeout 30 sh "$work/$script" "$@" || status=$?
  ((status == 0)) || fail "$name: $script $* ended with exit $status"
  diff -u - "$model/calls" || fail "$name: $script $* made other calls (above: - wanted, + made)"
}

# The running ones only, in turn; one that fails keeps none after it from its restart.
upgrade_calls="daemon-reload
try-restart orvan-server.service
try-restart orvan-server@8001.service
pause
try-restart orvan-server@8003.service
pause
try-restart orvan-server@8005.service"
run "upgrade" yes "" postinst configure 0.9.0 <<<"$upgrade_calls"
run "upgrade, one process failing to restart" yes "orvan-server@8001.service" \
  postinst configure 0.9.0 <<<"$upgrade_calls"
run "first install" yes "" postinst configure "" <<'EOF_CALLS'
daemon-reload
EOF_CALLS
run "upgrade without systemd" no "" postinst configure 0.9.0 </dev/null
run "removal" yes "" prerm remove <<'EOF_CALLS'
stop orvan-server.service
stop orvan-server@8001.service orvan-server@8003.service orvan-server@8005.service
EOF_CALLS
run "prerm of an upgrade" yes "" prerm upgrade 1.0.0 </dev/null
run "removal without systemd" no "" prerm remove </dev/null

# A purge takes the enabling links of both units, and no other's.
mkdir -p "$wants"
for unit in orvan-server.service orvan-server@8001.service orvan-server@8003.service \
  other@8001.service; do
  ln -sf /usr/lib/systemd/system/"${unit/@*./@.}" "$wants/$unit"
done
run "purge" no "" postrm purge </dev/null
left=$(cd "$wants" && ls)
[[ $left == other@8001.service ]] || fail "purge: links left in $wants: $left"
echo "maintainer script checks passed"
