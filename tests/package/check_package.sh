#!/usr/bin/env bash
# The .deb as a distribution checks it, then its contents unpacked: the desktop entry, the
# metadata, the manual page and the icons validated, and the program there answering its
# command line and starting to the menu under Xvfb, exactly as orvan-headless draws it.
# Usage: check_package.sh DEB ORVAN_HEADLESS
set -euo pipefail
readonly deb=$(realpath "$1") app_id=cz.kolvarorvan.Orvan
ORVAN_HEADLESS=$(realpath "$2")
e2e="$(dirname "$(realpath "$0")")/../e2e"
source "$e2e/window_lib.sh"

echo "lintian $(basename "$deb"):"
# Warnings fail too: none is kept, so a new one is mended or listed in the README.
lintian --fail-on error,warning --display-info "$deb" || fail "lintian found errors or warnings"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Section) == games && $(field Installed-Size) =~ ^[0-9]+$ ]] ||
  fail "section '$(field Section)', installed size '$(field Installed-Size)'"
[[ $(field Depends) == *libsdl2-2.0-0* && $(field Depends) == *libstdc++6* ]] ||
  fail "dependencies '$(field Depends)'"

root="$WORK/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"
warnings=$(zcat "$root/usr/share/man/man6/orvan.6.gz" | groff -man -ww -z 2>&1)
[[ -z $warnings ]] || fail "groff: $warnings"
[[ -s $root/usr/share/doc/orvan/copyright ]] || fail "no copyright file"
for size in 16 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
  [[ $(identify -format '%m %wx%h' "$icon" 2>/dev/null) == "PNG ${size}x$size" ]] ||
    fail "icon $icon"
done

export ORVAN="$root/usr/games/orvan" ORVAN_HEADLESS ORVAN_VERSION
ORVAN_VERSION=$(field Version)
bash "$e2e/command_line.sh" || fail "the unpacked program's command line"

start_display
start_game
expect_screen_as_headless menu ""
keys q
expect_exit 0
echo "package checks passed"
