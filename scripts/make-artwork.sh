#!/usr/bin/env bash
# Redraws the knob film strip and the icons into resources/images (committed, like the presets).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BUILD_TARGETS=zelmortix-artwork "$root/scripts/build.sh" release
"$root/build/release/tools/zelmortix-artwork" "$root/resources/images"
