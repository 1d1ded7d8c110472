#!/usr/bin/env bash
# Builds the fuzzers with clang, AddressSanitizer and UndefinedBehaviorSanitizer, then runs each for a
# bounded time: the state restore on its own, and the built module's IComponent::setState as a host
# calls it. Fails on any crash, hang, sanitizer report or out-of-range parameter.
# usage: [FUZZ_BUILD=name] scripts/fuzz.sh [SECONDS]   (default 60 per fuzzer, build/fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD:-fuzz}
# Only a real hang takes this long: legitimate inputs take milliseconds even on a slow machine.
per_input_timeout=120

# Only the fuzz targets and the module they load.
BUILD_TARGETS="StateRestoreFuzzer StateRestoreSeeds ModuleStateFuzzer ModuleStateSeeds" \
    "$root/scripts/build.sh" "$build" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZELMORTIX_BUILD_FUZZ=ON -DZELMORTIX_BUILD_BENCH=OFF \
    -DZELMORTIX_SANITIZE=fuzzer-no-link,address,undefined

fuzz_build="$root/build/$build/tests/fuzz"
artifacts="$root/build/$build/fuzz-artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$artifacts"
# The module's inputs are states with the client's trailer behind them: both sets of tokens apply.
cat "$root/tests/fuzz/state.dict" "$root/tests/fuzz/module.dict" >"$scratch/module.dict"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# New inputs go to a scratch corpus; the generated seeds and the inputs that once crashed the restore
# (tests/fuzz/regressions) stay as they are.
run_fuzzer() {
    local fuzzer=$1 dictionary=$2 seeds=$3
    mkdir -p "$scratch/$fuzzer"
    echo "== $fuzzer for ${seconds}s"
    "$fuzz_build/$fuzzer" \
        -max_total_time="$seconds" \
        -timeout="$per_input_timeout" \
        -rss_limit_mb=4096 \
        -max_len=16384 \
        -dict="$dictionary" \
        -artifact_prefix="$artifacts/$fuzzer-" \
        -print_final_stats=1 \
        "$scratch/$fuzzer" "$seeds" "$root/tests/fuzz/regressions"
}

run_fuzzer StateRestoreFuzzer "$root/tests/fuzz/state.dict" "$fuzz_build/seeds"
run_fuzzer ModuleStateFuzzer "$scratch/module.dict" "$fuzz_build/module-seeds"
