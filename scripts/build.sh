#!/usr/bin/env bash
# Configures and builds one flavour of the project into build/<name>.
# usage: [BUILD_TARGETS="a b"] scripts/build.sh NAME [extra cmake arguments...]
# Without BUILD_TARGETS everything is built.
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
targets=()
for target in ${BUILD_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$root/build/$name" "${targets[@]}"
