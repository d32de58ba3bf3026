#!/usr/bin/env bash
# Installs the Debian packages that building, testing and rendering need (or those named).
set -euo pipefail
packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          clang-format libsndfile1-dev zlib1g-dev sox clang libclang-rt-14-dev)
packages+=(libxcb1-dev libstb-dev libcairo2-dev fonts-liberation2 xvfb xdotool)  # panel
packages+=(libfreetype-dev hydrogen libxml2-utils help2man python3)  # renderer pictures, exports
packages+=(lv2-dev liblilv-dev lilv-utils sordi)  # the LV2 bundle, its lilv host test and validator
packages+=(fluidsynth fluid-soundfont-gm)  # recorded drums that calibrate the sound report
packages+=(libxkbcommon-x11-dev libxcb-xkb-dev)  # the panel's typing
packages+=(jalv jackd2 x11-utils)  # the LV2 panel in jalv, on a JACK server with the dummy driver
[ $# -eq 0 ] || packages=("$@")  # main.sh names only what a user's build needs
"$(dirname "$0")/install-packages.sh" "${packages[@]}"
