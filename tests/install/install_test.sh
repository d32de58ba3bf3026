#!/usr/bin/env bash
# What the main command installs, into a private home: drubel-render on ~/.local/bin, its man
# page found through the PATH, a line about the PATH when the folder is not on it, the plug-in
# in ~/.vst, the Ardour presets, and a song that renders with the first factory kit by default.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
PATH=/usr/bin:/bin "$here/../../scripts/install.sh" "$build" "$work/out" > "$work/install.log"
fail() { echo "FAIL: $1"; cat "$work/install.log"; exit 1; }
grep -q "is not on your PATH yet" "$work/install.log" || fail "no word about the PATH"
[ -f "$HOME/.vst/drubel.so" ] || fail "no plug-in in ~/.vst"
[ -f "$XDG_CONFIG_HOME/ardour7/presets/vst-860177522" ] || fail "no Ardour presets"
[ -f "$work/out/drubel-demo.wav" ] || fail "no demo"
export PATH=$HOME/.local/bin:/usr/bin:/bin
[ "$(command -v drubel-render)" = "$HOME/.local/bin/drubel-render" ] || fail "not on the PATH"
if command -v man > /dev/null; then
    [ "$(man -w drubel-render)" = "$HOME/.local/share/man/man1/drubel-render.1" ] ||
        fail "man does not find the page"
fi
grep -q "export.\{1,2\}sounds" "$HOME/.local/share/man/man1/drubel-render.1" ||
    fail "the man page lacks the options"
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\14\0\220\44\144\140\200\44\0\0\377\57\0' > "$work/song.mid"
cd "$work"
drubel-render song.mid > summary.txt
grep -q 'kit: "808 Kit" (factory kit 1)' summary.txt || { cat summary.txt; fail "not the 808 Kit"; }
[ -s song.wav ] || fail "no song.wav"
echo "installed: renderer on the PATH, man page, plug-in, presets; song.wav with the 808 Kit"
