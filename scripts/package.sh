#!/usr/bin/env bash
# Builds dist/orvan_<version>_<arch>.deb: the game and its headless runner built as Debian builds
# its packages (release, hardened, no tests), installed under /usr, packed by CPack.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_packages[@]}" "${package_packages[@]}"

build=build-package
# Every hardening Debian knows, immediate binding included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS=$(dpkg-buildflags --get CFLAGS)
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS)
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target orvan orvan-headless orvan_desktop_files -j"$(nproc)"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p dist
rm -f dist/orvan_*.deb
cp "$build"/package/orvan_*.deb dist/
ls dist/orvan_*.deb
