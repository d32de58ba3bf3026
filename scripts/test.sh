#!/usr/bin/env bash
# Installs what the tests need, builds, checks formatting and runs the whole test suite; then the
# plug-in in Ardour (tests/ardour; DRUBEL_SKIP_ARDOUR=1 skips it) and the sanitizer builds: the
# two-thread test under ThreadSanitizer, the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzzer for FUZZ_SECONDS (90) (DRUBEL_SKIP_SANITIZERS=1
# skips them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"
build=${DRUBEL_BUILD_DIR:-$root/build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
if [ "${DRUBEL_SKIP_ARDOUR:-0}" != 1 ]; then
    "$root/tests/ardour/run.sh" "$build/drubel.so"
fi
[ "${DRUBEL_SKIP_ARDOUR:-0}" = 1 ] || "$root/tests/lv2/ardour.sh" "$build/drubel.lv2"
if [ "${DRUBEL_SKIP_SANITIZERS:-0}" != 1 ]; then
    FUZZ_SECONDS=${FUZZ_SECONDS:-90} "$root/scripts/sanitize.sh"
fi
