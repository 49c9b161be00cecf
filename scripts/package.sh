#!/usr/bin/env bash
# Builds dist/orvan_<version>_<arch>.deb: the game, its headless runner and the rooms server
# built as Debian builds its packages (release, hardened, no tests), with the page built by
# scripts/web.sh (into build-web/site, which the test command's browser tests then use as it is),
# installed under /usr, packed by CPack.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_packages[@]}" "${package_packages[@]}"

# The page first, before the flags below, which are for the native compiler only.
scripts/web.sh --build >/dev/null
site=$PWD/build-web/site

build=build-package
# Every hardening Debian knows, immediate binding included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS=$(dpkg-buildflags --get CFLAGS)
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS)
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
# Warnings as errors here too: the packaging flags (-O2, fortify) raise warnings no other build
# of ours sees.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DORVAN_WARNINGS_AS_ERRORS=ON \
  -DORVAN_INSTALL_SITE="$site" >/dev/null
cmake --build "$build" --target orvan orvan-headless orvan-server orvan_desktop_files -j"$(nproc)"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p dist
rm -f dist/orvan_*.deb
cp "$build"/package/orvan_*.deb dist/
ls dist/orvan_*.deb
