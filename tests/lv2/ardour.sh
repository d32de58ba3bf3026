#!/usr/bin/env bash
# Loads the LV2 bundle into a real host: Debian's Ardour 7, headless (ardour7-lua, Dummy backend),
# in a private home with the bundle alone on LV2_PATH. session.lua plays three notes through it
# and exports them with the default kit, then loads the "808 Kit" preset, edits it by MIDI
# controller for a moment and saves the session; reload.lua loads the session and exports what it
# plays, and, once more, with the preset loaded afresh. The first export is held
# to what tests/ardour/check_export.py expects of the VST 2 plug-in; the loaded session must play
# the edited kit, quieter than the preset. Installs Ardour when missing.
# Usage: ardour.sh path/to/drubel.lv2
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(realpath "$1")
"$here/../../scripts/install-packages.sh" ardour python3
work=$(mktemp -d)
# KEEP=1 keeps the work folder, to look at what Ardour left.
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$work/lv2"
cp -r "$bundle" "$work/lv2/drubel.lv2"
cp "$here/../ardour/notes.lua" "$XDG_CONFIG_HOME/ardour7/scripts/drubel_test_notes.lua"
cp "$here/controller.lua" "$XDG_CONFIG_HOME/ardour7/scripts/drubel_test_controller.lua"
cat > "$XDG_CONFIG_HOME/ardour7/config" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
XML

. "$here/../ardour/lua.sh"
clear_run() {  # what a crashed attempt of run $1 (with export $2) left
    if [ "$1" = session ]; then rm -rf "$work/session" "$work/export"; fi
    rm -f "$work/export/${2:-}.wav"
}
for run in "session" "reload restored" "reload 808"; do
    set -- $run
    LV2_PATH=$work/lv2 ardour_lua "$work/session.log" "clear_run $run" "$here/$1.lua" "$work" \
        "$here/export.lua" ${2:-} ||
        { echo "FAIL: Ardour's $run ended with an error"; cat "$work/session.log"; exit 1; }
done
failures=0
expect() {  # a fact line "fact NAME VALUE" that Ardour's runs printed
    if ! grep -qxE "fact $1[[:space:]]+$2" "$work/session.log"; then
        echo "FAIL: Ardour reports no $1 '$2'"
        failures=$((failures + 1))
    fi
}
expect outputs 8
expect midi_inputs 1
expect parameters 2118
expect name Drubel
expect preset "808 Kit"
expect exported default
expect exported restored
expect exported 808
expect controller removed
if grep -qiE 'segmentation|crash|terminate called|abort' "$work/session.log"; then
    echo "FAIL: Ardour's log tells of a crash"
    failures=$((failures + 1))
fi
[ $failures -eq 0 ] || { cat "$work/session.log"; exit 1; }
python3 "$here/../ardour/check_export.py" "$work/export/drubel.wav"
python3 - "$work"/export/{drubel,808,restored}.wav << 'PY'
import array, sys, wave
def left(path):
    with wave.open(path) as w:
        s = array.array("h", w.readframes(w.getnframes()))
        return s[0::w.getnchannels()]
def peak(samples):
    return max(abs(x) for x in samples) / 32768.0
default, kit, restored = (left(p) for p in sys.argv[1:])
if peak(kit) < 0.05 or kit == default:
    print(f"FAIL: the 808 Kit export (peak {peak(kit):.3f}) does not play the preset")
    sys.exit(1)
if not 0.01 < peak(restored) < 0.8 * peak(kit):
    print(f"FAIL: the loaded session plays peak {peak(restored):.3f}, not the edited kit "
          f"(the kit alone: {peak(kit):.3f})")
    sys.exit(1)
print(f"808 Kit peak {peak(kit):.3f}; the loaded session's edited kit {peak(restored):.3f}")
PY
echo "1 passed, 0 failed"
