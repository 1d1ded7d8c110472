#!/usr/bin/env bash
# Builds the state-restore fuzzer with clang, AddressSanitizer and UndefinedBehaviorSanitizer, then
# runs it for a bounded time. Fails on any crash, hang, sanitizer report or out-of-range parameter.
# usage: scripts/fuzz.sh [SECONDS]   (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
# Only a real hang takes this long: legitimate inputs take milliseconds even on a slow machine.
per_input_timeout=120

# Only the fuzz targets: a sanitized VST3 module cannot link (the sanitizer runtimes live in executables).
BUILD_TARGETS="StateRestoreFuzzer StateRestoreSeeds" "$root/scripts/build.sh" fuzz \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZELMORTIX_BUILD_FUZZ=ON -DZELMORTIX_BUILD_BENCH=OFF \
    -DZELMORTIX_SANITIZE=fuzzer-no-link,address,undefined

fuzz_build="$root/build/fuzz/tests/fuzz"
artifacts="$root/build/fuzz/fuzz-artifacts"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$artifacts"

# New inputs go to the scratch corpus; the generated seeds and the inputs that once crashed the restore
# (tests/fuzz/regressions) stay as they are.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$fuzz_build/StateRestoreFuzzer" \
    -max_total_time="$seconds" \
    -timeout="$per_input_timeout" \
    -rss_limit_mb=4096 \
    -max_len=16384 \
    -dict="$root/tests/fuzz/state.dict" \
    -artifact_prefix="$artifacts/" \
    -print_final_stats=1 \
    "$corpus" "$fuzz_build/seeds" "$root/tests/fuzz/regressions"
