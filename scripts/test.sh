#!/usr/bin/env bash
# Builds everything and runs every test: once normally (window tests under Xvfb included), then
# the .deb and its checks, the web page in headless Chromium and Firefox, then once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_packages[@]}" libgtest-dev nlohmann-json3-dev xvfb xauth xdotool \
  x11-xkb-utils x11-utils imagemagick openbox clang-format time python3-prometheus-client \
  haproxy openssl \
  "${package_check_packages[@]}"
# Links delayed and lossy between network namespaces, for the online tests and benchmark; socat,
# the forwarder whose kill breaks a guest's connection in the rejoin test.
ensure_packages vde-switch vde-wirefilter nftables iproute2 socat
# A font package's install can leave the font caches stale, and a window manager's first start
# on such a machine handles no window (the window tests then start it again): built once here.
! command -v fc-cache >/dev/null || fc-cache
jobs=$(nproc)
# Browser test files at once: node's own choice, one fewer than the cores, but at least two, as
# they mostly wait on their pages (on 2 cores two at once took each browser's run from 4.3 and
# 3.7 min to 2.3 and 2.0).
browser_files=$((jobs > 2 ? jobs - 1 : 2))

# Runs one step of the command (a command and its arguments) and prints what it cost, for the
# log (on stderr, which a step's quiet configure leaves open): "step NAME: W s wall, C s cpu", the
# CPU time being its processes' user and system time.
step() {
  local name=$1 start=${EPOCHREALTIME/./} cpu_start
  shift
  cpu_start=$(children_cpu)
  "$@"
  local wall=$((${EPOCHREALTIME/./} - start)) cpu=$(($(children_cpu) - cpu_start))
  echo "step $name: $(((wall + 500000) / 1000000)) s wall, $(((cpu + ticks / 2) / ticks)) s cpu" >&2
}
ticks=$(getconf CLK_TCK)
# The user and system time, in clock ticks, of this shell's children that have ended.
children_cpu() {
  local fields
  read -r fields </proc/$$/stat
  read -ra fields <<<"${fields##*) }"
  echo $((fields[13] + fields[14]))
}

# Every source file as the committed .clang-format lays it out.
step format bash -c "git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror"
# The README's commands, and every script, executable in git's index: CI runs this command
# through `bash`, which a lost bit does not stop.
step commands tests/commands/check_commands.sh

# Line tables are all the debug information a failing test's backtrace needs; the full set costs
# a quarter of the build's CPU (803 s against 611 s for this tree, measured 2027-01-04).
step configure cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DBUILD_TESTING=ON \
  -DORVAN_WARNINGS_AS_ERRORS=ON >/dev/null
step build cmake --build build -j"$jobs"

# The tree for AddressSanitizer and UndefinedBehaviorSanitizer is configured and built while the
# tests run, at the lowest priority: the tests mostly wait on their programs, and take the cores
# first whenever they need them (on 2 cores, alone, ctest used 76 s of CPU in 222 s, and this
# build 4 min after it). The benchmarks, which ran from the normal tree, are left out of it.
# Its own session, so that an early end of the command stops it too.
sanitize_log=$(mktemp)
setsid -w bash -c 'renice -n 19 $$ >/dev/null
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DBUILD_TESTING=ON -DORVAN_SANITIZE=ON \
    -DORVAN_WARNINGS_AS_ERRORS=ON -DORVAN_BENCHMARKS=OFF >/dev/null &&
  cmake --build build-sanitize -j"$1"' _ "$jobs" >"$sanitize_log" 2>&1 &
sanitize_build=$!
trap 'kill -- -$sanitize_build 2>/dev/null || true; rm -f "$sanitize_log"' EXIT
# Waits for that build; its output is shown only when it failed.
sanitize_built() {
  wait "$sanitize_build" || { cat "$sanitize_log" >&2; return 1; }
}

step ctest ctest --test-dir build --output-on-failure -j"$jobs"
# What the sanitizer tree's build took beyond the tests (its CPU time all of it).
step sanitize-build sanitize_built

# The .deb as a person installs it, checked as a distribution checks it, its program run.
step package scripts/package.sh
step check-package bash tests/package/check_package.sh dist/orvan_*.deb build/tools/orvan-headless

# The benchmark in its report-only mode: figures for the log, no verdict on speed.
echo "Benchmark (quick, under Xvfb):"
step bench timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" build/tools/orvan-bench --quick
# The rooms server: rooms of three relaying a message a tick (report-only, like the above).
echo "Rollback benchmark:"
step rollback-bench timeout 60 build/tools/orvan-rollback-bench
echo "Server benchmark (quick):"
step server-bench timeout 120 build/tools/orvan-server-bench --quick
echo "Online benchmark (a room of three over links of 100 ms round trip, lossless and lossy):"
# Three rooms of about 15 s; the machines' own bound of 60 s each leaves the figures out, not
# the step over its own.
step online-bench timeout 240 tools/bench/online_bench.sh build
echo "Computer players' benchmark (quick: a few seeded games a pairing):"
step bot-bench timeout 300 build/tools/orvan-bot-bench --quick

# Thousands of games in one run: peak memory as after a hundred.
step soak tools/soak/soak.sh build/tools/orvan-headless 5000

# The page in headless Chromium, compared with the headless runner; then its benchmark for the
# log (report-only, like the window's). scripts/package.sh built the page already for the
# package: this only finds it up to date.
step web scripts/web.sh --build
# socat: the forwarder whose kill breaks a page's connection to the server mid-game; coturn: the
# TURN server pages in namespaces that cannot reach each other meet through.
ensure_packages chromium socat coturn
ensure_npm
step npm-ci env -C tests/web npm ci --no-audit --no-fund --loglevel=error
step chromium env ORVAN_WINDOW=build/src/orvan ORVAN_SITE=build-web/site ORVAN_HEADLESS=build/tools/orvan-headless ORVAN_SERVER=build/server/orvan-server \
  timeout 300 node --test --test-concurrency="$browser_files" tests/web/
# The same pages in headless Firefox through WebDriver BiDi; what BiDi lacks is skipped, named.
ensure_packages firefox-esr
step firefox env ORVAN_BROWSER=firefox ORVAN_SITE=build-web/site ORVAN_HEADLESS=build/tools/orvan-headless \
  timeout 420 node --test --test-concurrency="$browser_files" tests/web/
echo "Browser benchmark (quick, headless Chromium):"
step web-bench timeout 300 node tools/web_bench.mjs --quick

step sanitize-ctest ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE e2e

# The fuzz target for 20 s, from the committed corpus (its own build, clang 14).
step fuzz scripts/fuzz.sh 20
