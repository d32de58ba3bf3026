#!/usr/bin/env bash
# The lights in a real X11 window: drubel_xhost --play plays two sets of notes while it renders,
# with sound 14 selected, and reports which sound keys and strip keys light in its screenshots;
# they must be exactly the notes' sounds and sound 14's keys. Leaves the first screenshot.
# Usage: lights.sh path/to/drubel_xhost path/to/drubel.so screenshot.png
set -euo pipefail
xhost=$1
plugin=$2
shot=$3
. "$(dirname "$0")/xvfb.sh"

log=$work/host.log
"$xhost" "$plugin" "$shot" --play > "$log" 2>&1 || { echo "FAIL: the host failed"; cat "$log"; exit 1; }
fail=0
grep -qx 'first sounds 0 2 6 13 strip 0 4' "$log" || { echo "FAIL: first set"; fail=1; }
grep -qx 'second sounds 4 9 13 strip 2' "$log" || { echo "FAIL: second set"; fail=1; }
[ -s "$shot" ] || { echo "FAIL: no screenshot"; fail=1; }
cat "$log"
exit $fail
