#!/usr/bin/env bash
# Writes docs/window.png: the real plug-in window, loaded as a host loads it, with audio flowing.
# usage: scripts/screenshot.sh [OUTPUT.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
output=${1:-$root/docs/window.png}
mkdir -p "$(dirname "$output")"

BUILD_TARGETS=zelmortix-screenshot "$root/scripts/build.sh" release
# A home of its own, so the shot never touches the user's presets.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home xvfb-run -a -s "-screen 0 1280x800x24" "$root/build/release/tools/zelmortix-screenshot" "$output" 3
