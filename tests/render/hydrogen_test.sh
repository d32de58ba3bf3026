#!/usr/bin/env bash
# An exported kit in Hydrogen: drumkit.xml is valid against the schema Hydrogen ships, and h2cli
# (with a private HOME) loads the kit from the user's drumkit folder and renders a song with it;
# without the kit the same song is silent, so the sound comes from the exported samples.
# Usage: hydrogen_test.sh path/to/drubel-render
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
render=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
kits=$HOME/.hydrogen/data/drumkits
mkdir -p "$kits"
"$render" -q -k 909 -r 44100 --export-sounds "$kits/909 Kit"
xmllint --noout --schema /usr/share/hydrogen/data/xsd/drumkit.xsd "$kits/909 Kit/drumkit.xml"
python3 "$here/h2song.py" "$kits/909 Kit/drumkit.xml" "$work/beat.h2song"
peak() {  # the largest sample magnitude of a WAV file
    python3 - "$1" << 'PY'
import struct, sys, wave
w = wave.open(sys.argv[1])
data = w.readframes(w.getnframes())
width = w.getsampwidth()
if width == 2:
    values = struct.unpack("<%dh" % (len(data) // 2), data)
else:
    values = [int.from_bytes(data[i:i + width], "little", signed=True) for i in range(0, len(data), width)]
print(max(abs(v) for v in values) if values else 0)
PY
}
timeout 300 h2cli -d alsa -s "$work/beat.h2song" -o "$work/with.wav" > "$work/h2.log" 2>&1 ||
    { echo "FAIL: h2cli ended with an error"; tail -20 "$work/h2.log"; exit 1; }
with=$(peak "$work/with.wav")
rm -rf "$kits/909 Kit"
timeout 300 h2cli -d alsa -s "$work/beat.h2song" -o "$work/without.wav" > "$work/h2.log" 2>&1 || true
without=$(peak "$work/without.wav")
if [ "$with" -lt 1000 ] || [ "$without" -ne 0 ]; then
    echo "FAIL: peak $with with the exported kit, $without without it"
    exit 1
fi
echo "h2cli played the exported kit (peak $with)"
