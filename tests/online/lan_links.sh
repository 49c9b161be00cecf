#!/usr/bin/env bash
# scripts/lan_links.sh, which scripts/web.sh --lan prints: a link for each IPv4 address the
# machine has besides loopback, in the order `hostname -I` gives them (here a stand-in naming
# the addresses each case sets), and one line on standard error when there is none.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/hostname" <<'FAKE'
#!/usr/bin/env bash
[[ $1 == -I ]] && echo "$ADDRESSES"
FAKE
chmod +x "$work/hostname"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
links() { ADDRESSES=$1 PATH="$work:$PATH" "$root/scripts/lan_links.sh" "$2" 2>"$work/err"; }

[[ $(links "192.168.1.5 10.0.0.2 fe80::1c2a:3ff:fe4b:5 2001:db8::7 127.0.1.1" 8123) == \
  $'http://192.168.1.5:8123/\nhttp://10.0.0.2:8123/' ]] || fail "links: $(links "192.168.1.5 10.0.0.2" 8123)"
[[ ! -s $work/err ]] || fail "a machine with addresses had a complaint: $(cat "$work/err")"
[[ -z $(links "" 8000) ]] || fail "a machine without addresses had links"
[[ $(wc -l <"$work/err") == 1 ]] && grep -q "no network address" "$work/err" ||
  fail "no address was not told in one line: $(cat "$work/err")"
code=0
links "" nonsense || code=$?
((code == 2)) || fail "a port that is no number: exit $code"
echo "the links others can open, one an IPv4 address"
