#!/usr/bin/env bash
# Loads the built plug-in into a real host: Debian's Ardour 7, headless (ardour7-lua, Dummy
# backend), in a private home. Ardour lists only plug-ins its scanner has cached, so the scanner
# runs first; then session.lua plays three notes through Drubel and exports them, and
# check_export.py checks the file; and the factory kits, installed as Ardour presets beside a
# user's preset, are listed and one is loaded. Installs Ardour when it is missing.
# Usage: run.sh path/to/drubel.so
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
plugin=$(realpath "$1")
"$here/../../scripts/install-packages.sh" ardour python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$work/vst"
cp "$plugin" "$work/vst/drubel.so"
# Ardour takes a cache entry only when it is newer than the plug-in, to the second.
touch -d "@$(($(date +%s) - 60))" "$work/vst/drubel.so"
cp "$here/notes.lua" "$XDG_CONFIG_HOME/ardour7/scripts/drubel_test_notes.lua"
# The Dummy backend is hidden unless the configuration shows it.
cat > "$XDG_CONFIG_HOME/ardour7/config" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
XML

# The factory kits as Ardour presets, installed over a file that holds a preset of the user's.
presets=$XDG_CONFIG_HOME/ardour7/presets
mkdir -p "$presets"
cp "$here/user-presets.xml" "$presets/vst-860177522"
"$(dirname "$plugin")/drubel-render" -q --export-factory "$work/fxp"
python3 "$here/../../scripts/ardour-presets.py" "$work/fxp" "$presets" > /dev/null
kit_sum=$(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read()
print("%.4f" % sum(struct.unpack(">2112f", d[56:56 + 4 * 2112])))' "$work"/fxp/02-*.fxp)

LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst-scanner -f -v \
    "$work/vst/drubel.so" > "$work/scan.log" 2>&1 || { cat "$work/scan.log"; exit 1; }
grep -q 'n_outputs="8"' "$work/scan.log" && grep -q 'is_instrument="1"' "$work/scan.log" ||
    { echo "FAIL: the scanner did not see an instrument with 8 outputs"; cat "$work/scan.log"; exit 1; }

. "$here/lua.sh"
fresh_session() { rm -rf "$work/session" "$work/export"; : > "$work/session.log"; }
LXVST_PATH=$work/vst ardour_lua "$work/session.log" fresh_session "$here/session.lua" "$work" ||
    { echo "FAIL: the Ardour session ended with an error"; cat "$work/session.log"; exit 1; }
fact() { sed -n "s/^fact $1[[:space:]]*//p" "$work/session.log"; }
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
expect exported 1
expect "preset My Own Kit" true
expect "preset 909 Kit" true
expect preset_loaded true
expect preset_sum "$kit_sum"
grep -q 'label="My Own Kit"' "$presets/vst-860177522" ||
    { echo "FAIL: the user's preset is gone"; failures=$((failures + 1)); }
if grep -qiE 'segmentation|crash|terminate called|abort' "$work/session.log"; then
    echo "FAIL: Ardour's log tells of a crash"
    failures=$((failures + 1))
fi
[ $failures -eq 0 ] || { cat "$work/session.log"; exit 1; }
python3 "$here/check_export.py" "$work/export/drubel.wav"
echo "1 passed, 0 failed"
