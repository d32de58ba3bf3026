#!/usr/bin/env bash
# Installs the Debian packages that building, testing and rendering need.
set -euo pipefail
packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          clang-format libsndfile1-dev zlib1g-dev sox clang libclang-rt-14-dev)
packages+=(libxcb1-dev libstb-dev libcairo2-dev fonts-liberation2 xvfb xdotool)  # panel
packages+=(libxkbcommon-x11-dev libxcb-xkb-dev)  # the panel's typing
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
