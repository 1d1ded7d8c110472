#!/usr/bin/env bash
# Configures and builds one flavour of the project into build/<name>.
# usage: scripts/build.sh NAME [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?usage: build.sh NAME [cmake args...]}
shift

export CCACHE_BASEDIR="$root" CCACHE_SLOPPINESS=time_macros
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$root/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@" >/dev/null
# ZELMORTIX_BUILD_TARGETS (space-separated) builds only those targets instead of everything.
targets=()
if [ -n "${ZELMORTIX_BUILD_TARGETS:-}" ]; then
    read -r -a names <<<"$ZELMORTIX_BUILD_TARGETS"
    targets=(--target "${names[@]}")
fi
cmake --build "$root/build/$name" "${targets[@]}"
