#!/bin/bash
# Builds the fuzz targets (the record readers; the readers of remote answers) with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in their own build folder and runs each one for a bounded time from its seed corpus.
# Fails on any crash, time-out or sanitizer report; the reproducer is kept under
# <build>/fuzz-artifacts/.
#   CORVANE_FUZZ_BUILD_DIR  build folder (default build/fuzz)
#   CORVANE_FUZZ_SECONDS    time per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${CORVANE_FUZZ_BUILD_DIR:-$root/build/fuzz}
seconds=${CORVANE_FUZZ_SECONDS:-60}
targets=(records_fuzz answers_fuzz)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCORVANE_FUZZ=ON -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
for target in "${targets[@]}"; do
  # Work on a copy: libFuzzer adds the inputs it finds to its first corpus folder.
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
  cp tests/fuzz/corpus/* "$corpus"/
  echo "== $target: ${seconds}s"
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus"
  rm -rf "$corpus"
  trap - EXIT
done
