#!/bin/bash
# Sets up a fresh Debian 12 machine, builds with the sanitizers and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${CORVANE_BUILD_DIR:-$root/build/ci}

[[ ${CORVANE_SKIP_INSTALL:-0} == 1 ]] || scripts/install-deps.sh

scripts/check-format.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_WERROR=ON -DCORVANE_SANITIZE=ON
cmake --build "$build" -j"$(nproc)"

export XDG_RUNTIME_DIR=$(mktemp -d) && chmod 0700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fbdir=$(mktemp -d /tmp/corvane-fb.XXXXXX)
eval "$(scripts/firebird-test-server.sh start "$fbdir")"
trap 'scripts/firebird-test-server.sh stop "$fbdir"' EXIT

ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300

# Every record reader under libFuzzer with the sanitizers, for a bounded time.
CORVANE_FUZZ_SECONDS=${CORVANE_FUZZ_SECONDS:-60} scripts/run-fuzz.sh
