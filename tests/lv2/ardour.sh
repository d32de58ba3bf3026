#!/usr/bin/env bash
# Loads the LV2 bundle into a real host: Debian's Ardour 7, headless (ardour7-lua, Dummy backend),
# in a private home with the bundle alone on LV2_PATH. session.lua plays three notes through it
# and exports them with the default kit and with the "808 Kit" preset; the first export is held
# to what tests/ardour/check_export.py expects of the VST 2 plug-in. Installs Ardour when missing.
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
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$work/lv2"
cp -r "$bundle" "$work/lv2/drubel.lv2"
cp "$here/../ardour/notes.lua" "$XDG_CONFIG_HOME/ardour7/scripts/drubel_test_notes.lua"
cat > "$XDG_CONFIG_HOME/ardour7/config" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
XML

LV2_PATH=$work/lv2 timeout 300 ardour7-lua "$here/session.lua" "$work" > "$work/session.log" 2>&1 ||
    { echo "FAIL: the Ardour session ended with an error"; cat "$work/session.log"; exit 1; }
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
expect exported 2
if grep -qiE 'segmentation|crash|terminate called|abort' "$work/session.log"; then
    echo "FAIL: Ardour's log tells of a crash"
    failures=$((failures + 1))
fi
[ $failures -eq 0 ] || { cat "$work/session.log"; exit 1; }
python3 "$here/../ardour/check_export.py" "$work/export/drubel.wav"
python3 - "$work/export/drubel.wav" "$work/export/drubel808.wav" << 'PY'
import array, sys, wave
def left(path):
    with wave.open(path) as w:
        s = array.array("h", w.readframes(w.getnframes()))
        return s[0::w.getnchannels()]
default, kit = left(sys.argv[1]), left(sys.argv[2])
peak = max(abs(x) for x in kit) / 32768.0
if peak < 0.05 or kit == default:
    print(f"FAIL: the 808 Kit export (peak {peak:.3f}) does not play the preset")
    sys.exit(1)
print(f"808 Kit export: peak {peak:.3f}, differs from the default kit")
PY
echo "1 passed, 0 failed"
