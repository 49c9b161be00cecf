#!/usr/bin/env bash
# The links to a server on this machine that others on its networks can open: one
# http://ADDRESS:PORT/ a line for each IPv4 address the machine has besides loopback (as
# `hostname -I` lists them), or one line on standard error when it has none.
#   scripts/lan_links.sh PORT
set -euo pipefail
[[ $# -eq 1 && $1 =~ ^[0-9]{1,5}$ ]] || {
  echo "usage: scripts/lan_links.sh PORT" >&2
  exit 2
}
found=0
for address in $(hostname -I 2>/dev/null || true); do
  # IPv4 only: the server listens on every IPv4 address, and its UDP paths know no IPv6.
  [[ $address =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ && $address != 127.* ]] || continue
  echo "http://$address:$1/"
  found=1
done
((found)) || echo "scripts/lan_links.sh: this machine has no network address besides loopback" >&2
