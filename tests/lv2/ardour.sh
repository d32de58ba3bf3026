#!/usr/bin/env bash
# Loads the LV2 bundle into a real host: Debian's Ardour 7, headless (ardour7-lua, Dummy backend),
# in a private home with the bundle alone on LV2_PATH. session.lua plays three notes through it
# and exports them with the default kit, with the "808 Kit" preset and with an edit by MIDI
# controller; reload.lua loads the saved session without the controller and exports again. The
# first export is held to what tests/ardour/check_export.py expects of the VST 2 plug-in; the
# restored one must sound as the edited one. Installs Ardour when missing.
# Usage: ardour.sh path/to/drubel.lv2
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(realpath "$1")
if ! command -v ardour7-lua > /dev/null || ! command -v python3 > /dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq ardour python3 > /dev/null
fi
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

for script in session reload; do  # Ardour loads a session only in a process of its own
    LV2_PATH=$work/lv2 timeout 300 ardour7-lua "$here/$script.lua" "$work" >> "$work/session.log" 2>&1 ||
        { echo "FAIL: Ardour's $script.lua ended with an error"; cat "$work/session.log"; exit 1; }
done
fact() { sed -n "s/^fact $1[[:space:]]*//p" "$work/session.log" | tail -1; }
failures=0
expect() {
    if [ "$(fact "$1")" != "$2" ]; then
        echo "FAIL: Ardour reports $1 '$(fact "$1")', expected '$2'"
        failures=$((failures + 1))
    fi
}
expect outputs 8
expect midi_inputs 1
expect parameters 2118
expect name Drubel
expect preset "808 Kit"
expect controller removed
expect exported 4
if grep -qiE 'segmentation|crash|terminate called|abort' "$work/session.log"; then
    echo "FAIL: Ardour's log tells of a crash"
    failures=$((failures + 1))
fi
[ $failures -eq 0 ] || { cat "$work/session.log"; exit 1; }
python3 "$here/../ardour/check_export.py" "$work/export/drubel.wav"
python3 - "$work"/export/{drubel,drubel808,edited,restored}.wav << 'PY'
import array, sys, wave
def left(path):
    with wave.open(path) as w:
        s = array.array("h", w.readframes(w.getnframes()))
        return s[0::w.getnchannels()]
def peak(samples):
    return max(abs(x) for x in samples) / 32768.0
default, kit, edited, restored = (left(p) for p in sys.argv[1:])
if peak(kit) < 0.05 or kit == default:
    print(f"FAIL: the 808 Kit export (peak {peak(kit):.3f}) does not play the preset")
    sys.exit(1)
if not peak(edited) < 0.8 * peak(kit):
    print(f"FAIL: the controller's edit is not heard ({peak(edited):.3f} against {peak(kit):.3f})")
    sys.exit(1)
if abs(peak(restored) - peak(edited)) > 0.01 * peak(edited):
    print(f"FAIL: the saved session restores peak {peak(restored):.3f}, the edit had {peak(edited):.3f}")
    sys.exit(1)
print(f"808 Kit peak {peak(kit):.3f}; edited {peak(edited):.3f}; restored {peak(restored):.3f}")
PY
echo "1 passed, 0 failed"
