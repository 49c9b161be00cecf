#!/usr/bin/env bash
# Builds the libFuzzer target with clang 14 under AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/ and runs it for SECONDS (default 60) from the corpus the build merges into
# build-fuzz/tools/fuzz/corpus: the inputs committed in tools/fuzz/corpus and the golden replays
# of tests/golden. New inputs go to build-fuzz/corpus; an input that breaks a rule is saved in
# build-fuzz/findings and the script fails (copy it into tools/fuzz/corpus: the tests then
# replay it).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2; }
source scripts/packages.sh
ensure_packages "${build_packages[@]}" clang-14 libclang-rt-14-dev llvm-14

# Line tables name a finding's lines; full debug information would only slow the build.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
  -DORVAN_FUZZ=ON -DORVAN_WITH_SDL=OFF -DBUILD_TESTING=OFF -DORVAN_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target orvan-fuzz
mkdir -p build-fuzz/corpus build-fuzz/findings
build-fuzz/tools/fuzz/orvan-fuzz -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -dict=tools/fuzz/orvan.dict -artifact_prefix=build-fuzz/findings/ \
  build-fuzz/corpus build-fuzz/tools/fuzz/corpus 2>build-fuzz/fuzz.log ||
  { tail -n 40 build-fuzz/fuzz.log >&2; exit 1; }
# The figures for the log: executions, their rate, coverage.
grep -E "^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec)" \
  build-fuzz/fuzz.log

# A further target for a quarter as long: NAME, its corpus folder in build-fuzz/, then its own
# options (a seed folder of tools/fuzz last, if it has one).
run_quarter() {
  local name=$1 corpus=$2
  shift 2
  cmake --build build-fuzz -j"$(nproc)" --target "orvan-fuzz-$name"
  mkdir -p "build-fuzz/$corpus"
  build-fuzz/tools/fuzz/orvan-fuzz-"$name" -max_total_time="$((seconds / 4 + 1))" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$name-" "$@" \
    2>"build-fuzz/fuzz-$name.log" || { tail -n 40 "build-fuzz/fuzz-$name.log" >&2; exit 1; }
  grep -E "^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec)" \
    "build-fuzz/fuzz-$name.log"
}

# The rooms' text messages (orvan-server's requests, a member's notices), from the seeds in
# tools/fuzz/rooms-corpus: a message is at most 256 bytes, so it saturates soon.
run_quarter rooms rooms-corpus -max_len=512 -dict=tools/fuzz/rooms.dict build-fuzz/rooms-corpus \
  tools/fuzz/rooms-corpus
# The online packet another machine sends, from no seeds: a packet is at most 1024 bytes of
# fixed fields.
run_quarter packet packet-corpus -max_len=1100 build-fuzz/packet-corpus
# The server's HTTP request path (a connection's bytes: the header, an upgrade, the first
# WebSocket frames), from the seeds in tools/fuzz/http-corpus.
run_quarter http http-corpus -max_len=4096 -dict=tools/fuzz/http.dict build-fuzz/http-corpus \
  tools/fuzz/http-corpus
