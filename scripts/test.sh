#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/setup.sh"

"$root/scripts/build.sh" release
(cd "$root/build/release" && ctest --output-on-failure -j "$jobs")
