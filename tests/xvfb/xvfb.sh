# Starts an Xvfb of the test's own and sets DISPLAY; the caller's EXIT trap runs `stop_xvfb`.
# Sourced by the panel's X11 tests; returns 77 (skip) without Xvfb or xdotool. XVFB_SCREEN sets
# the screen (1024x768x24).
for tool in Xvfb xdotool; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
xvfb_pid=
host_pid=
stop_xvfb() {
    [ -n "$host_pid" ] && kill "$host_pid" 2> /dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap stop_xvfb EXIT
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3> "$work/display" \
    2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$work/display")
# The plug-in's settings file goes into a home folder of the test's own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"
