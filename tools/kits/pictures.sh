#!/usr/bin/env bash
# Draws docs/sounds/kitN.png: the renderer's audition pictures (waveform over spectrogram) of
# each factory kit's kick, snare, closed hihat and cymbal, side by side in that order.
#   tools/kits/pictures.sh [BUILD_DIR]    (needs drubel-render, sox and ImageMagick's montage)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
render=${1:-$root/build}/drubel-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for kit in 1 2 3 4 5 6 7 8; do
    pictures=()
    for sound in 1 3 7 14; do
        "$render" -k "$kit" --sound "$sound" --length 0.1 --tail 5 --quiet \
            -o "$work/$kit-$sound.wav" --picture "$work/$kit-$sound.png"
        pictures+=("$work/$kit-$sound.png")
    done
    montage "${pictures[@]}" -tile 2x2 -geometry 400x286+3+3 -background '#202020' \
        "PNG8:$root/docs/sounds/kit$kit.png"
done
