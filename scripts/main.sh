#!/usr/bin/env bash
# Builds what a user needs (the plug-in and drubel-render, no tests) into build-user/ (or
# $DRUBEL_BUILD_DIR) and installs it for the current user with install.sh: the plug-in into
# ~/.vst, drubel-render and its man page into ~/.local, the factory kits as Ardour presets; the
# demo and the factory presets go into out/ (or $DRUBEL_OUT_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build-essential cmake pkg-config libsndfile1-dev libcairo2-dev \
    libfreetype-dev fonts-liberation2 help2man python3 man-db libxcb1-dev libstb-dev lv2-dev \
    libxkbcommon-x11-dev libxcb-xkb-dev
build=${DRUBEL_BUILD_DIR:-$root/build-user}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDRUBEL_TESTS=OFF -DDRUBEL_BENCH=OFF \
    -DDRUBEL_APPS=ON > /dev/null
cmake --build "$build" -j "$(nproc)" --target drubel drubel-render drubel_lv2 drubel_lv2_ttl
"$root/scripts/install.sh" "$build" "${DRUBEL_OUT_DIR:-$root/out}"
