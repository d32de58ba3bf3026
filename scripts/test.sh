#!/usr/bin/env bash
# Installs what the tests need, then runs each stage and ends with one verdict line per stage:
#   suite       formatting check, build, and the whole test suite with ctest
#   Windows     both DLLs built and tested under wine (tests/windows; DRUBEL_SKIP_WINDOWS=1)
#   Ardour      the plug-in in Ardour 7 headless (tests/ardour; DRUBEL_SKIP_ARDOUR=1 skips it)
#   Ardour LV2  the LV2 bundle in Ardour 7 headless (tests/lv2/ardour.sh; skipped with Ardour)
#   sanitizers  the two-thread test under ThreadSanitizer, the suite under AddressSanitizer and
#               UndefinedBehaviorSanitizer (DRUBEL_SKIP_SANITIZERS=1 skips them and the fuzzer)
#   fuzzer      the fuzzer for FUZZ_SECONDS (90)
# A stage that fails does not stop the next; the exit status is non-zero if any failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DRUBEL_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"

verdicts=()
failed=0
# stage NAME COMMAND...: runs the command and records whether it passed.
stage() {
    local name=$1
    shift
    echo "== $name"
    if ("$@"); then
        verdicts+=("$name: passed")
    else
        verdicts+=("$name: failed")
        failed=1
    fi
}
# skipped NAME: records a stage that was left out.
skipped() { verdicts+=("$1: skipped"); }

suite() {
    "$root/scripts/check-format.sh" &&
        "$root/scripts/build.sh" &&
        ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
}

stage suite suite
if [ "${DRUBEL_SKIP_WINDOWS:-0}" != 1 ]; then
    stage Windows "$root/tests/windows/run.sh" "$build"  # both DLLs under wine
else
    skipped Windows
fi
if [ "${DRUBEL_SKIP_ARDOUR:-0}" != 1 ]; then
    stage Ardour "$root/tests/ardour/run.sh" "$build/drubel.so"
else
    skipped Ardour
fi
if [ "${DRUBEL_SKIP_ARDOUR:-0}" != 1 ]; then
    stage "Ardour LV2" "$root/tests/lv2/ardour.sh" "$build/drubel.lv2"
else
    skipped "Ardour LV2"
fi
if [ "${DRUBEL_SKIP_SANITIZERS:-0}" != 1 ]; then
    stage sanitizers "$root/scripts/sanitize.sh" sanitizers
    stage fuzzer env FUZZ_SECONDS="${FUZZ_SECONDS:-90}" "$root/scripts/sanitize.sh" fuzz
else
    skipped sanitizers
    skipped fuzzer
fi

echo
printf '%s\n' "${verdicts[@]}"
exit $failed
