#!/usr/bin/env bash
# The factory kits merged into Ardour's preset file of the plug-in: installed twice over a file
# that holds a preset of the user's, the file holds that preset as it was and each factory kit
# once, with the values of its .fxp; a file that is not Ardour's is refused and left alone.
# Usage: ardour_presets_test.sh path/to/drubel-render
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
render=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$render" -q --export-factory "$work/fxp"
mkdir "$work/presets"
cp "$here/../ardour/user-presets.xml" "$work/presets/vst-860177522"
python3 "$here/../../scripts/ardour-presets.py" "$work/fxp" "$work/presets" > /dev/null
python3 "$here/../../scripts/ardour-presets.py" "$work/fxp" "$work/presets" > /dev/null
python3 - "$work/presets/vst-860177522" "$work/fxp" << 'PY'
import glob, struct, sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
presets = root.findall("Preset")
labels = [p.get("label") for p in presets]
kits = ["808 Kit", "909 Kit", "SDS-5 Kit", "CR-78 Kit", "9000 Kit", "Fat Kit", "Hard Kit",
        "Ambient Kit"]
assert root.tag == "VSTPresets", root.tag
assert labels == ["My Own Kit"] + kits, labels
own = [(p.get("index"), p.get("value")) for p in presets[0].findall("Parameter")]
assert own == [("0", "0.5"), ("5", "0.25")], own
assert len({p.get("uri") for p in presets}) == 9
for preset, path in zip(presets[1:], sorted(glob.glob(sys.argv[2] + "/*.fxp"))):
    data = open(path, "rb").read()
    values = struct.unpack(">2118f", data[56:56 + 4 * 2118])
    got = [float(p.get("value")) for p in preset.findall("Parameter")]
    assert preset.get("numParams") == "2118" and len(got) == 2118, preset.get("label")
    assert all(struct.pack(">f", a) == struct.pack(">f", b) for a, b in zip(got, values)), path
PY
echo "<other/>" > "$work/presets/vst-860177522"
if python3 "$here/../../scripts/ardour-presets.py" "$work/fxp" "$work/presets" 2> /dev/null; then
    echo "FAIL: a file that is not Ardour's was overwritten"
    exit 1
fi
[ "$(cat "$work/presets/vst-860177522")" = "<other/>" ] || { echo "FAIL: the file changed"; exit 1; }
echo "presets merged: the user's kept, eight factory kits once each"
