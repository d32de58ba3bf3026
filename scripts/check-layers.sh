#!/usr/bin/env bash
# Fails when a module of code/ includes a folder that its layer may not reach (docs/layout.md):
# shared <- dsp <- engine <- plugin; params reads shared and dsp and serves engine, kits and
# plugin; only plugin and diagnostics include the VST 2 layer; the panel's controls and editor
# sit on the GUI kit; the editor reaches the plug-in through its panel interface and reads the
# settings word.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
declare -A allowed=(
    [shared]="shared"
    [dsp]="shared dsp"
    [params]="shared dsp params"
    [engine]="shared dsp params engine"
    [kits]="shared dsp params kits"
    [diagnostics]="shared diagnostics vst2"
    [plugin]="shared dsp params engine kits diagnostics plugin vst2"
    [controls]="shared params controls gui"
    [editor]="shared params controls editor gui plugin diagnostics"
)
status=0
for folder in "$root"/code/*/; do
    layer=$(basename "$folder")
    if [ -z "${allowed[$layer]+set}" ]; then
        echo "code/$layer: a folder without a layer in scripts/check-layers.sh"
        status=1
        continue
    fi
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -n 's/.*#include "\([^"]*\)".*/\1/p' <<< "${line#*:}")
        reached=${target%%/*}
        if [ "$reached" = "$target" ] || [[ " ${allowed[$layer]} " != *" $reached "* ]]; then
            echo "${file#"$root"/}: includes \"$target\", which code/$layer may not reach"
            status=1
        fi
    done < <(grep -H '^#include "' "$folder"*.h "$folder"*.cpp 2> /dev/null || true)
done
# The editor itself sees the plug-in only through its panel interfaces (the LV2 panel builds it
# without the plug-in); only the VST 2 panel's model (editor/pluginpanel.cpp) reads the plug-in.
while IFS= read -r line; do
    echo "${line#"$root"/}: the editor reaches the plug-in only through panellink.h and panelmodel.h"
    status=1
done < <(grep -H '^#include "plugin/' "$root"/code/editor/editor.h "$root"/code/editor/editor.cpp |
    grep -v '"plugin/panel\(link\|model\)\.h"' || true)
[ $status -eq 0 ] && echo "layers: every include of code/ follows the layers"
exit $status
