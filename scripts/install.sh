#!/usr/bin/env bash
# Installs a built plug-in and renderer for the current user (main.sh builds them first):
#   ~/.vst/drubel.so                        the plug-in (LinuxVST)
#   ~/.lv2/drubel.lv2/                      the LV2 bundle, its factory kits as presets
#   ~/.local/bin/drubel-render              the renderer, its man page in ~/.local/share/man
#   ~/.config/ardour7/presets/vst-860177522 the factory kits as Ardour presets (merged)
# then renders the demo and exports the factory presets into OUT_DIR.
# Usage: install.sh BUILD_DIR OUT_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
out=$2
bin=$HOME/.local/bin
man=$HOME/.local/share/man/man1
presets=${XDG_CONFIG_HOME:-$HOME/.config}/ardour7/presets
mkdir -p "$HOME/.vst" "$bin" "$man" "$out"
install -m 644 "$build/drubel.so" "$HOME/.vst/drubel.so"
install -m 755 "$build/drubel-render" "$bin/drubel-render"
if [ -d "$build/drubel.lv2" ]; then
    rm -rf "$HOME/.lv2/drubel.lv2"
    mkdir -p "$HOME/.lv2"
    cp -r "$build/drubel.lv2" "$HOME/.lv2/"
fi
help2man --no-info --section=1 --name="render MIDI files through the Drubel drum synthesizer" \
    --output="$man/drubel-render.1" "$bin/drubel-render"
"$bin/drubel-render" --quiet --export-factory "$out/presets"
python3 "$root/scripts/ardour-presets.py" "$out/presets" "$presets"
"$bin/drubel-render" --quiet --output "$out/drubel-demo.wav"

echo "plug-in:   $HOME/.vst/drubel.so"
[ -d "$HOME/.lv2/drubel.lv2" ] && echo "LV2:       $HOME/.lv2/drubel.lv2/"
echo "renderer:  $bin/drubel-render (man drubel-render)"
echo "demo:      $out/drubel-demo.wav"
echo "presets:   $out/presets/ (8 factory kits as .fxp, the bank as Drubel-Factory.fxb)"
echo "Ardour:    the factory kits in the plug-in's preset menu; add ~/.vst to Ardour's Linux VST"
echo "           path (Edit > Preferences > Plugins > VST) or start it as LXVST_PATH=~/.vst ardour7"
case ":$PATH:" in
    *":$bin:"*) ;;
    *) echo "PATH:      $bin is not on your PATH yet (Debian's ~/.profile adds it at your next"
       echo "           login); for this shell: export PATH=\"\$HOME/.local/bin:\$PATH\"" ;;
esac
