#!/usr/bin/env bash
# The .deb as a distribution checks it, then its contents unpacked: the desktop entry, the
# metadata (strict) and its screenshots, every manual page, the icons and the page validated; the
# runner there replaying every golden game to its committed outcome; the package installed, its
# server run (tests/package/installed_server.sh) and purged; and the program there answering its
# command line and starting to the menu under Xvfb, exactly as orvan-headless draws it.
# Usage: check_package.sh DEB ORVAN_HEADLESS
set -euo pipefail
readonly deb=$(realpath "$1") app_id=cz.kolvarorvan.Orvan
ORVAN_HEADLESS=$(realpath "$2")
tests="$(dirname "$(realpath "$0")")/.."
e2e="$tests/e2e"
source "$e2e/window_lib.sh"

echo "lintian $(basename "$deb"):"
# Warnings fail too: none is kept, so a new one is mended or listed in the README.
lintian --fail-on error,warning --display-info "$deb" || fail "lintian found errors or warnings"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Section) == games && $(field Installed-Size) =~ ^[0-9]+$ ]] ||
  fail "section '$(field Section)', installed size '$(field Installed-Size)'"
# The game needs SDL; the runner and the window write their PNGs through libpng; the server and
# the room's members speak ENet on their UDP paths.
for library in libsdl2-2.0-0 libstdc++6 libpng16-16 libenet7; do
  [[ $(field Depends) == *"$library"* ]] || fail "$library missing from '$(field Depends)'"
done
[[ $(field Homepage) == https://* ]] || fail "homepage '$(field Homepage)'"

root="$WORK/root"
dpkg-deb -x "$deb" "$root"
games="$root/usr/games"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" ||
  fail "desktop-file-validate"

# --strict fails on anything but pedantic hints; --no-net, as the screenshots' addresses are
# where the project publishes them, not on this machine.
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --strict --no-net "$metainfo" || fail "appstreamcli validate --strict"
# Every screenshot the metadata names is in the package under the same name, at its stated size.
shots="$root/usr/share/orvan/screenshots"
count=$(xmllint --xpath 'count(//screenshot/image)' "$metainfo")
((count > 0)) || fail "no screenshots in the metadata"
for ((i = 1; i <= count; i++)); do
  image="(//screenshot/image)[$i]"
  url=$(xmllint --xpath "string($image)" "$metainfo")
  size=$(xmllint --xpath "concat($image/@width, 'x', $image/@height)" "$metainfo")
  [[ $url == https://* ]] || fail "screenshot address $url is not https"
  shot="$shots/${url##*/}"
  [[ $(identify -format '%m %wx%h' "$shot" 2>/dev/null) == "PNG $size" ]] ||
    fail "screenshot $url: $shot is not a $size PNG"
done
[[ $(find "$shots" -type f | wc -l) == "$count" ]] || fail "screenshots the metadata does not name"

# Every program has its manual page, free of warnings as man-db and groff see it.
for program in "$games"/*; do
  page="$root/usr/share/man/man6/$(basename "$program").6.gz"
  [[ -s $page ]] || fail "no manual page for $(basename "$program")"
  warnings=$( {
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null
    zcat "$page" | groff -man -ww -z
  } 2>&1)
  [[ -z $warnings ]] || fail "manual page $(basename "$page"): $warnings"
done
[[ -s $root/usr/share/doc/orvan/copyright ]] || fail "no copyright file"
for size in 16 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
  [[ $(identify -format '%m %wx%h' "$icon" 2>/dev/null) == "PNG ${size}x$size" ]] ||
    fail "icon $icon"
done

# The page, each text file gzipped beside it to the very same bytes.
site="$root/usr/share/games/orvan/site"
for file in index.html orvan.js orvan.wasm service-worker.js orvan.webmanifest; do
  [[ -s $site/$file ]] || fail "the page's $file is not in the package"
  zcat "$site/$file.gz" 2>/dev/null | cmp -s - "$site/$file" || fail "$file.gz is not $file gzipped"
done
grep -q '<script[^>]* src="orvan.js"' "$site/index.html" ||
  fail "the page's index.html loads no orvan.js"
unit="$root/usr/lib/systemd/system/orvan-server.service"
[[ -s $unit ]] || fail "no systemd unit orvan-server.service"
# The template for several processes behind HAProxy, and HAProxy's configuration beside the docs.
[[ -s $root/usr/lib/systemd/system/orvan-server@.service ]] ||
  fail "no systemd unit orvan-server@.service"
[[ -s $root/usr/share/doc/orvan/examples/haproxy.cfg ]] || fail "no examples/haproxy.cfg"
[[ -s $root/usr/share/doc/orvan/examples/turnserver.conf ]] || fail "no examples/turnserver.conf"
# Nothing may turn it on by itself: no maintainer script enables or starts a unit.
dpkg-deb --ctrl-tarfile "$deb" | tar -xO |
  grep -E 'systemctl +(enable|start)|deb-systemd-(helper +enable|invoke +start)' &&
  fail "a maintainer script enables or starts the server"

# The packaged runner answers its own command line, and replays every golden game to the
# outcome committed with it.
runner="$games/orvan-headless"
[[ $("$runner" --version) == "orvan-headless $(field Version)" ]] ||
  fail "orvan-headless --version: '$("$runner" --version 2>&1)'"
[[ $("$runner" --help) == "usage: orvan-headless "* ]] ||
  fail "orvan-headless --help: '$("$runner" --help 2>&1)'"
for keys in "$tests"/golden/*.keys; do
  name=$(basename "$keys" .keys)
  bash "$tests/golden/replay.sh" "$runner" "$name" >"$WORK/golden.log" 2>&1 ||
    fail "the packaged orvan-headless replays $name otherwise: $(cat "$WORK/golden.log")"
done

timeout 600 bash "$tests/package/installed_server.sh" "$deb" || fail "the installed server"

export ORVAN="$games/orvan" ORVAN_HEADLESS ORVAN_VERSION
ORVAN_VERSION=$(field Version)
bash "$e2e/command_line.sh" || fail "the unpacked program's command line"

start_display
start_game
expect_screen_as_headless menu ""
keys q
expect_exit 0
echo "package checks passed"
