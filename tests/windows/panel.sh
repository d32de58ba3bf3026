#!/usr/bin/env bash
# The panel of each Windows DLL under wine, in an Xvfb of its own: drubel_winpanel.exe opens the
# editors, compares their captures with the Linux golden images (at 100, 150 and 200 %) and drives
# the panel with the mouse and keys.
# Runs in the wine prefix of its caller (WINEPREFIX), or a fresh one.
# Usage: panel.sh build-win64 build-win32
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/windows/verdict.sh"
"$root/scripts/install-packages.sh" xvfb
golden=$root/tests/panel/golden/panel.png
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    wineserver -k 2> /dev/null || true
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; fi
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
fi
Xvfb -displayfd 3 -screen 0 1600x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY
# A wine started without a display keeps its desktop process running; this one must be new.
wineserver -k 2> /dev/null || true
wineserver -w

# Wine's drive Z: is the root of the file system.
windows_path() { echo "Z:${1//\//\\}"; }

fail=0
for dir in "$@"; do
    dir=$(cd "$dir" && pwd)
    name=$(basename "$dir")
    log=$dir/winpanel.log
    status=0
    (cd "$dir" && timeout 120 wine drubel_winpanel.exe drubel.dll "$(windows_path "$golden")" \
        "$(windows_path "$dir")") 2>&1 | tr -d '\r' > "$log" || status=$?
    wineserver -w
    grep -E '^(FAIL|  |panel|drag|wheel|rename)' "$log" || true
    wine_verdict "$name panel" "$log" $status || fail=1
done
exit $fail
