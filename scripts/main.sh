#!/usr/bin/env bash
# Builds the plug-in and installs it into ~/.vst.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" -DDRUBEL_TESTS=OFF -DDRUBEL_BENCH=OFF
build=${DRUBEL_BUILD_DIR:-$root/build}
mkdir -p "$HOME/.vst"
cp "$build/drubel.so" "$HOME/.vst/drubel.so"
echo "installed: $HOME/.vst/drubel.so"
