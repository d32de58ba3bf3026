#!/usr/bin/env bash
# Sanitizer builds with clang, each in a build folder of its own:
#   sanitize.sh thread    the two-thread and panel thread tests under ThreadSanitizer
#   sanitize.sh address   the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer,
#                         then the fuzzer for FUZZ_SECONDS (default 90)
# With no argument it runs both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${DRUBEL_JOBS:-$(nproc)}
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

configure() {  # folder, sanitizer, more cmake options...
    local dir=$1 kind=$2
    shift 2
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DDRUBEL_SANITIZE="$kind" -DDRUBEL_BENCH=OFF \
        "${launcher[@]}" "$@" > /dev/null
}

thread() {
    local dir=${DRUBEL_TSAN_DIR:-$root/build-tsan}
    configure "$dir" thread
    cmake --build "$dir" -j "$jobs" --target drubel_tsan_tests drubel_panel_race_tests > /dev/null
    # Without address-space randomisation where allowed: TSan's fixed shadow layout clashes
    # with the high mmap entropy of newer kernels.
    local runner=()
    setarch "$(uname -m)" -R true 2> /dev/null && runner=(setarch "$(uname -m)" -R)
    TSAN_OPTIONS="halt_on_error=1 exitcode=66" "${runner[@]}" \
        "$dir/drubel_tsan_tests" "${TSAN_SECONDS:-5}"
    TSAN_OPTIONS="halt_on_error=1 exitcode=66" "${runner[@]}" "$dir/drubel_panel_race_tests" 100
}

address() {
    local dir=${DRUBEL_ASAN_DIR:-$root/build-asan}
    configure "$dir" address -DDRUBEL_FUZZ=ON
    cmake --build "$dir" -j "$jobs" > /dev/null
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
    local corpus
    corpus=$(mktemp -d)
    cp "$root"/fuzz/corpus/* "$corpus"/
    "$dir/drubel_fuzz" -max_total_time="${FUZZ_SECONDS:-90}" -max_len=4096 -timeout=20 \
        -print_final_stats=1 "$corpus" "$root/fuzz/corpus"
    rm -rf "$corpus"
}

case ${1:-all} in
    thread) thread ;;
    address) address ;;
    all) thread && address ;;
    *) echo "usage: $0 [thread|address]" >&2; exit 2 ;;
esac
