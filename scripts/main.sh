#!/usr/bin/env bash
# Builds everything, installs the plug-in into ~/.vst and the LV2 bundle into ~/.lv2, renders the
# demo and exports the factory presets into out/ (or $DRUBEL_OUT_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" -DDRUBEL_TESTS=ON -DDRUBEL_BENCH=ON -DDRUBEL_APPS=ON
build=${DRUBEL_BUILD_DIR:-$root/build}
out=${DRUBEL_OUT_DIR:-$root/out}
mkdir -p "$HOME/.vst" "$out"
cp "$build/drubel.so" "$HOME/.vst/drubel.so"
rm -rf "$HOME/.lv2/drubel.lv2" && mkdir -p "$HOME/.lv2" && cp -r "$build/drubel.lv2" "$HOME/.lv2/"
"$build/drubel-render" --quiet --output "$out/drubel-demo.wav"
"$build/drubel-render" --quiet --export-factory "$out/presets"
echo "plug-in:   $HOME/.vst/drubel.so"
echo "LV2:       $HOME/.lv2/drubel.lv2/"
echo "renderer:  $build/drubel-render"
echo "demo:      $out/drubel-demo.wav"
echo "presets:   $out/presets/ (8 factory kits as .fxp, the bank as Drubel-Factory.fxb)"
