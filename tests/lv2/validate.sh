#!/usr/bin/env bash
# Checks the bundle's description with lv2_validate (lilv-utils, with sordi). It exits 0 even
# when it finds errors, so its summary line decides. The plug-in library needs no X library:
# the panel comes in a library of its own.
# Usage: validate.sh path/to/drubel.lv2
set -euo pipefail
bundle=$1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
lv2_validate "$bundle"/*.ttl > "$log" 2>&1 || true
if ! grep -q "^Found 0 errors" "$log"; then
    cat "$log"
    echo "FAIL: lv2_validate found errors in $bundle"
    exit 1
fi
if readelf -d "$bundle"/drubel_dsp.so | grep NEEDED | grep -Eiq 'libx|xcb'; then
    readelf -d "$bundle"/drubel_dsp.so | grep NEEDED
    echo "FAIL: the plug-in library needs an X library"
    exit 1
fi
grep "^Found" "$log"
