#!/usr/bin/env bash
# Sets up the machine, builds and runs the whole test suite: the release build, then the same tests
# under AddressSanitizer + UndefinedBehaviorSanitizer, the thread-safety tests under ThreadSanitizer,
# and a bounded fuzzing run of the state restore.
#
# usage: scripts/test.sh [gate...]   gates: release asan tsan fuzz (default: all, in this order)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
suppressions="$root/tests/sanitizers"
gates=("$@")
[ ${#gates[@]} -gt 0 ] || gates=(release asan tsan fuzz)

"$root/scripts/setup.sh"

run_ctest() {
    local dir=$1
    shift
    (cd "$root/build/$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

for gate in "${gates[@]}"; do
    echo "== $gate"
    case $gate in
        release)
            "$root/scripts/build.sh" release
            run_ctest release
            ;;
        asan)
            # Sanitizer builds are unoptimised: they build faster and report exact lines.
            "$root/scripts/build.sh" asan -DCMAKE_BUILD_TYPE=Debug -DZELMORTIX_SANITIZE=address,undefined \
                -DZELMORTIX_BUILD_BENCH=OFF
            ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
            LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0 \
            UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp \
                run_ctest asan
            ;;
        tsan)
            # The threads worth watching are all in-process, so the module host is not needed here.
            BUILD_TARGETS="EngineTests PresetTests EditorTests" "$root/scripts/build.sh" tsan -DCMAKE_BUILD_TYPE=Debug \
                -DZELMORTIX_SANITIZE=thread -DZELMORTIX_BUILD_BENCH=OFF
            for suite in EngineTests PresetTests EditorTests; do
                TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp \
                    "$root/build/tsan/tests/$suite" --gtest_brief=1
            done
            ;;
        fuzz)
            "$root/scripts/fuzz.sh"
            ;;
        *)
            echo "unknown gate $gate (release asan tsan fuzz)" >&2
            exit 2
            ;;
    esac
done

# Any failing gate has stopped the script above (set -e), so reaching here means all passed.
echo "gates: ${#gates[@]} passed, 0 failed"
