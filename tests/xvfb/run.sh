#!/usr/bin/env bash
# The panel in a real X11 window: starts an Xvfb of its own, opens the editor in drubel_xhost,
# drags the Cutoff knob down with xdotool and checks that the host saw exactly one gesture on
# that parameter with its changes; leaves a screenshot of the panel.
# With a zoom (150 or 200) as fourth argument the panel is zoomed through the settings file of a
# home folder of the test's own: it must open at that size and take the drag at that scale.
# Usage: run.sh path/to/drubel_xhost path/to/drubel.so screenshot.png [zoom]
set -euo pipefail
xhost=$1
plugin=$2
shot=$3
zoom=${4:-100}
[ "$zoom" = 100 ] || XVFB_SCREEN=1600x1200x24
. "$(dirname "$0")/xvfb.sh"
if [ "$zoom" != 100 ]; then
    mkdir -p "$XDG_CONFIG_HOME/Morvane"
    printf 'Flags=0x8000C031\nZoom=%s\n' "$zoom" > "$XDG_CONFIG_HOME/Morvane/Drubel.conf"
fi
at() { echo $(($1 * zoom / 100)); }  # panel pixels to the zoomed window's

"$xhost" "$plugin" "$shot" > "$work/host.log" 2>&1 &
host_pid=$!
for _ in $(seq 200); do grep -q '^open' "$work/host.log" && break; sleep 0.05; done
grep -q '^open' "$work/host.log" || { echo "FAIL: the editor did not open"; cat "$work/host.log"; exit 1; }
sleep 0.3

# Cutoff of sound 1 (host index 31) starts at its top; 40 pixels down take it to 0.8.
xdotool mousemove "$(at 437)" "$(at 110)" mousedown 1
for y in 115 120 125 130 135 140 145 150; do
    xdotool mousemove "$(at 437)" "$(at "$y")"
    sleep 0.04
done
xdotool mouseup 1
sleep 0.3
kill -TERM "$host_pid"
wait "$host_pid" || { echo "FAIL: the host failed"; cat "$work/host.log"; exit 1; }
host_pid=

log=$work/host.log
fail=0
[ "$(grep -c '^begin 31$' "$log")" = 1 ] || { echo "FAIL: not one begin edit of 31"; fail=1; }
[ "$(grep -c '^end 31$' "$log")" = 1 ] || { echo "FAIL: not one end edit of 31"; fail=1; }
[ "$(grep -vc '^\(open .*\|closed\|begin 31\|end 31\|automate 31 .*\)$' "$log")" = 0 ] ||
    { echo "FAIL: other host calls"; fail=1; }
# The changes lie between the bracket, and the last one is 0.8.
order=$(grep -o '^[a-z]*' "$log" | uniq | tr '\n' ' ')
[ "$order" = "open begin automate end closed " ] || { echo "FAIL: order: $order"; fail=1; }
last=$(grep '^automate 31 ' "$log" | tail -1 | cut -d' ' -f3)
awk -v v="$last" 'BEGIN { exit !(v > 0.799 && v < 0.801) }' || { echo "FAIL: last value $last"; fail=1; }
[ -s "$shot" ] || { echo "FAIL: no screenshot"; fail=1; }
size="$(((769 * zoom + 99) / 100)) $(((505 * zoom + 99) / 100))"
grep -qx "open $size" "$log" || { echo "FAIL: not open at $size"; fail=1; }
if [ $fail -ne 0 ]; then
    cat "$log"
    exit 1
fi
echo "one gesture on Cutoff, $(grep -c '^automate' "$log") changes, last $last; screenshot $shot"
