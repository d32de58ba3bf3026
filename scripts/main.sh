#!/usr/bin/env bash
# Builds what a user needs (the plug-in and drubel-render, no tests) into build-user/ (or
# $DRUBEL_BUILD_DIR) and installs it for the current user:
#   ~/.vst/drubel.so                        the plug-in (LinuxVST)
#   ~/.local/bin/drubel-render              the renderer, and its man page in ~/.local/share/man
#   ~/.config/ardour7/presets/vst-860177522 the factory kits as Ardour presets (merged)
# then renders the demo and exports the factory presets into out/ (or $DRUBEL_OUT_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build-essential cmake pkg-config libsndfile1-dev zlib1g-dev \
    libcairo2-dev libfreetype-dev fonts-liberation2 help2man python3
build=${DRUBEL_BUILD_DIR:-$root/build-user}
out=${DRUBEL_OUT_DIR:-$root/out}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDRUBEL_TESTS=OFF -DDRUBEL_BENCH=OFF \
    -DDRUBEL_APPS=ON > /dev/null
cmake --build "$build" -j "$(nproc)" --target drubel drubel-render

bin=$HOME/.local/bin
man=$HOME/.local/share/man/man1
presets=${XDG_CONFIG_HOME:-$HOME/.config}/ardour7/presets
mkdir -p "$HOME/.vst" "$bin" "$man" "$out"
install -m 644 "$build/drubel.so" "$HOME/.vst/drubel.so"
install -m 755 "$build/drubel-render" "$bin/drubel-render"
help2man --no-info --section=1 --name="render MIDI files through the Drubel drum synthesizer" \
    --output="$man/drubel-render.1" "$bin/drubel-render"
"$bin/drubel-render" --quiet --export-factory "$out/presets"
python3 "$root/scripts/ardour-presets.py" "$out/presets" "$presets"
"$bin/drubel-render" --quiet --output "$out/drubel-demo.wav"

echo "plug-in:   $HOME/.vst/drubel.so"
echo "renderer:  $bin/drubel-render (man drubel-render)"
echo "demo:      $out/drubel-demo.wav"
echo "presets:   $out/presets/ (8 factory kits as .fxp, the bank as Drubel-Factory.fxb)"
echo "Ardour:    the factory kits in the plug-in's preset menu; add ~/.vst to Ardour's Linux VST"
echo "           path (Preferences > Plugins > VST) or start it as LXVST_PATH=~/.vst ardour7"
case ":$PATH:" in
    *":$bin:"*) ;;
    *) echo "PATH:      $bin is not on your PATH yet (Debian's ~/.profile adds it at your next"
       echo "           login); for this shell: export PATH=\"\$HOME/.local/bin:\$PATH\"" ;;
esac
