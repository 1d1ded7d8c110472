#!/usr/bin/env bash
# Sets up the machine, builds Zelmortix.vst3, installs it to ~/.vst3 and renders a test signal
# through the built module with the command-line host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"
"$root/scripts/build.sh" release

bundle="$root/build/release/Zelmortix_artefacts/Release/VST3/Zelmortix.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Zelmortix.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "installed $HOME/.vst3/Zelmortix.vst3"

"$root/build/release/tools/zelmortix-host" --plugin "$HOME/.vst3/Zelmortix.vst3" \
    --signal sine --freq 1000 --level -6 --seconds 2 --set oversampling=4x \
    --output "$root/build/release/rendered.wav"
echo "rendered build/release/rendered.wav"
