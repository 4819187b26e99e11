#!/bin/bash
# Sets up a fresh Debian 12 machine, builds with the sanitizers and runs the whole test suite.
# Every step stops the run with a clear message when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${CORVANE_BUILD_DIR:-$root/build/ci}

step() { echo "== $*"; }
die() {
  echo "test.sh: $*" >&2
  exit 1
}

if [[ ${CORVANE_SKIP_INSTALL:-0} != 1 ]]; then
  step "packages (scripts/install-deps.sh)"
  scripts/install-deps.sh || die "installing the packages failed"
fi

step "format (scripts/check-format.sh)"
scripts/check-format.sh || die "some files are not formatted: run clang-format -i on them"

step "build with AddressSanitizer and UndefinedBehaviorSanitizer into $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_WERROR=ON -DCORVANE_SANITIZE=ON || die "cmake could not configure the build"
cmake --build "$build" -j"$(nproc)" || die "the build failed"

XDG_RUNTIME_DIR=$(mktemp -d)
chmod 0700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

step "Firebird test server (scripts/firebird-test-server.sh)"
fbdir=$(mktemp -d /tmp/corvane-fb.XXXXXX)
trap 'scripts/firebird-test-server.sh stop "$fbdir"; rm -rf "$fbdir" "$XDG_RUNTIME_DIR"' EXIT
# Not `eval "$(...)"`: that would lose the script's exit status and run the tests without a
# server.
fbenv=$(scripts/firebird-test-server.sh start "$fbdir") ||
  die "the Firebird test server did not start (see the messages above); no test was run"
eval "$fbenv"
[[ -n ${CORVANE_FB_DATABASE:-} && -n ${CORVANE_FB_PORT:-} ]] ||
  die "the Firebird test server gave no connection settings; no test was run"

step "tests (ctest)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300 || die "some tests failed"

# Every record reader under libFuzzer with the sanitizers, for a bounded time.
step "fuzzing (scripts/run-fuzz.sh)"
CORVANE_FUZZ_SECONDS=${CORVANE_FUZZ_SECONDS:-60} scripts/run-fuzz.sh || die "the fuzz run found a fault"
step "all passed"
