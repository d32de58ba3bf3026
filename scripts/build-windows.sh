#!/usr/bin/env bash
# Cross-builds drubel.dll for 64-bit and 32-bit Windows with Debian's mingw-w64 compilers into
# build-win64/ and build-win32/ (or $DRUBEL_WIN64_DIR, $DRUBEL_WIN32_DIR), each with the test
# host that runs under wine (drubel_winhost.exe). Arguments go to both cmake configurations.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-packages.sh" cmake g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
jobs=${DRUBEL_JOBS:-$(nproc)}
for arch in x86_64 i686; do
    build=${DRUBEL_WIN64_DIR:-$root/build-win64}
    [ $arch = i686 ] && build=${DRUBEL_WIN32_DIR:-$root/build-win32}
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/platform/windows/toolchain-$arch.cmake" \
        -DDRUBEL_TESTS=OFF -DDRUBEL_BENCH=OFF -DDRUBEL_APPS=OFF "$@" > /dev/null
    cmake --build "$build" -j "$jobs" > /dev/null
    echo "$arch: $build/drubel.dll"
done
