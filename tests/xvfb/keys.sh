#!/usr/bin/env bash
# The panel's keys and menus in a real X11 window: starts an Xvfb of its own, loads "909 Kit"
# from the kit menu's ROM submenu, renames a sound by typing into the field that Alt+click
# opens, then plays a sound key: the output is silent before the click and sounds after it; then
# selects an upper sound and plays it from the key strip.
# Usage: keys.sh path/to/drubel_xhost path/to/drubel.so screenshot.png
set -euo pipefail
xhost=$1
plugin=$2
shot=$3
. "$(dirname "$0")/xvfb.sh"

log=$work/host.log
"$xhost" "$plugin" "$shot" --report > "$log" 2>&1 &
host_pid=$!
for _ in $(seq 200); do grep -q '^open' "$log" && break; sleep 0.05; done
grep -q '^open' "$log" || { echo "FAIL: the editor did not open"; cat "$log"; exit 1; }
sleep 0.3
peak() {  # the host's output peak since the last call
    local before
    before=$(grep -c '^peak' "$log" || true)
    kill -USR1 "$host_pid"
    for _ in $(seq 100); do
        [ "$(grep -c '^peak' "$log" || true)" -gt "$before" ] && break
        sleep 0.02
    done
    grep '^peak' "$log" | tail -1 | cut -d' ' -f2
}

# The kit menu, its "ROM" entry, then "909 Kit" in the submenu.
xdotool mousemove 134 19 click 1
sleep 0.3
xdotool mousemove 140 33 click 1
sleep 0.3
xdotool mousemove 310 77 click 1
sleep 0.3

# Alt+click on the name of the fourth key (sound 4, from the bottom), then type a new name.
xdotool mousemove 110 387 keydown alt click 1 keyup alt
sleep 0.3
xdotool key End
for _ in $(seq 16); do xdotool key BackSpace; done
xdotool type --delay 20 "Xvfb Kick"
xdotool key Return
sleep 0.3

peak > /dev/null
sleep 0.5
silent=$(peak)
# Play the lowest key (sound 1) and hold it a moment.
xdotool mousemove 120 438 mousedown 1
sleep 0.3
xdotool mouseup 1
sleep 0.4
played=$(peak)

# Shift+click selects the fifteenth sound without playing it; the key strip slides open and its
# lowest C plays that sound.
xdotool mousemove 120 200 keydown shift click 1 keyup shift
sleep 0.8
peak > /dev/null
xdotool mousemove 195 473 mousedown 1
sleep 0.3
xdotool mouseup 1
sleep 0.4
strip=$(peak)

kill -TERM "$host_pid"
wait "$host_pid" || { echo "FAIL: the host failed"; cat "$log"; exit 1; }
host_pid=

fail=0
grep -q '^program 909 Kit$' "$log" || { echo "FAIL: the host's program is not 909 Kit"; fail=1; }
grep -q '^sound 3 Xvfb Kick$' "$log" || { echo "FAIL: sound 4 was not renamed"; fail=1; }
awk -v v="$silent" 'BEGIN { exit !(v < -100) }' || { echo "FAIL: not silent before: $silent dBFS"; fail=1; }
awk -v v="$played" 'BEGIN { exit !(v > -60) }' || { echo "FAIL: too quiet after: $played dBFS"; fail=1; }
awk -v v="$strip" 'BEGIN { exit !(v > -60) }' || { echo "FAIL: the strip's key: $strip dBFS"; fail=1; }
if [ $fail -ne 0 ]; then
    cat "$log"
    exit 1
fi
echo "909 Kit loaded, sound 4 renamed; peak $silent dBFS before the key, $played dBFS after," \
    "$strip dBFS from the strip"
