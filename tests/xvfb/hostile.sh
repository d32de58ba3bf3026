#!/usr/bin/env bash
# Hostile hosts against the panel's X11 window (tests/xvfb/hostile.cpp): the pointer rests on
# Cutoff for the hover hint, then the display goes away while that knob is dragged: the host must see the drag's edit opened and closed, and
# the plug-in must survive and keep playing.
# Usage: hostile.sh path/to/drubel_xhostile
set -euo pipefail
hostile=$1
. "$(dirname "$0")/xvfb.sh"

"$hostile" > "$work/host.log" 2>&1 &
host_pid=$!
for _ in $(seq 300); do grep -q '^hover' "$work/host.log" && break; sleep 0.05; done
grep -q '^hover' "$work/host.log" || { echo "FAIL: no panel to hover"; cat "$work/host.log"; exit 1; }
xdotool mousemove 300 300 sleep 0.1 mousemove 437 110
for _ in $(seq 300); do grep -q '^ready' "$work/host.log" && break; sleep 0.05; done
grep -q '^ready' "$work/host.log" || { echo "FAIL: not ready"; cat "$work/host.log"; exit 1; }
sleep 0.3
xdotool mousedown 1
for _ in $(seq 100); do grep -q '^begin 31' "$work/host.log" && break; sleep 0.05; done
xdotool mousemove 437 125
sleep 0.2
kill "$xvfb_pid"
wait "$xvfb_pid" 2> /dev/null || true
xvfb_pid=
status=0
wait "$host_pid" || status=$?
host_pid=
log=$work/host.log
fail=0
[ $status = 0 ] || { echo "FAIL: the host exited with $status"; fail=1; }
grep -q '^survived$' "$log" || { echo "FAIL: did not survive"; fail=1; }
[ "$(grep -c '^begin 31$' "$log")" = 1 ] || { echo "FAIL: not one begin edit of 31"; fail=1; }
[ "$(grep -c '^end 31$' "$log")" = 1 ] || { echo "FAIL: not one end edit of 31"; fail=1; }
cat "$log"
exit $fail
