#!/usr/bin/env bash
# jalv (its GTK 3 host, which embeds an X11 panel through suil) opens the bundle's panel under an
# Xvfb of the test's own, on a JACK server of its own with the dummy driver: the panel's window
# must be mapped inside jalv's, at the panel's size, and jalv must end cleanly when asked.
# Skipped without jalv, jackd or xwininfo.
# Usage: jalv.sh path/to/drubel.lv2
set -euo pipefail
bundle=$1
for tool in jalv.gtk3 jackd jack_wait xwininfo; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
. "$(dirname "$0")/../xvfb/xvfb.sh"
jack_pid=
stop_all() {
    [ -n "$jack_pid" ] && kill "$jack_pid" 2> /dev/null || true
    stop_xvfb
}
trap stop_all EXIT
# Only this bundle on the LV2 path.
mkdir -p "$work/lv2"
cp -r "$bundle" "$work/lv2/drubel.lv2"
export LV2_PATH=$work/lv2
export JACK_DEFAULT_SERVER=drubel-test-$$
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jack.log" 2>&1 &
jack_pid=$!
jack_wait -w -t 10 > /dev/null 2>&1 || { echo "FAIL: jackd did not start"; cat "$work/jack.log"; exit 1; }

jalv.gtk3 urn:morvane:drubel > "$work/jalv.log" 2>&1 &
host_pid=$!
panel=
for _ in $(seq 100); do
    # The panel's own window, 769x505, in the window that jalv gives it (its ui:parent), inside
    # jalv's window titled after the plug-in.
    panel=$(xwininfo -root -tree 2> /dev/null | awk '
        /"Drubel": \("jalv/ { inside = 1 }
        inside && /"jalv.gtk3": \("jalv.gtk3" "Jalv.gtk3"\)  769x505\+/ { parent = 1; next }
        parent && /\(has no name\): \(\)  769x505\+0\+0/ { print $1; exit }')
    [ -n "$panel" ] && break
    sleep 0.1
done
if [ -z "$panel" ]; then
    echo "FAIL: no panel window in jalv's"
    xwininfo -root -tree
    cat "$work/jalv.log"
    exit 1
fi
xwininfo -id "$panel" | grep -q "Map State: IsViewable" || { echo "FAIL: the panel is not mapped"; exit 1; }
sleep 0.5
kill -INT "$host_pid"
for _ in $(seq 50); do kill -0 "$host_pid" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$host_pid" 2> /dev/null; then
    echo "FAIL: jalv did not end"
    exit 1
fi
status=0
wait "$host_pid" || status=$?
host_pid=
[ "$status" -eq 0 ] || { echo "FAIL: jalv ended with $status"; cat "$work/jalv.log"; exit 1; }
if grep -Eiq 'error|critical|fail' "$work/jalv.log"; then
    echo "FAIL: jalv reported trouble:"
    grep -Ei 'error|critical|fail' "$work/jalv.log"
    exit 1
fi
echo "the panel's window $panel is mapped in jalv's"
