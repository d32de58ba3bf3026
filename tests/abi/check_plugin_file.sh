#!/usr/bin/env bash
# Hosts load drubel.so with their own C++ runtime and on older systems: it must export only its
# two entry points, need no C++ runtime of its own, need no glibc newer than 2.35 (Ubuntu 22.04)
# and no shared library beside the C library's and, for the panel, libxcb and the keyboard's
# libxkbcommon-x11, libxkbcommon and libxcb-xkb.
#   check_plugin_file.sh FILE [EXPORTS [LIBRARIES]]
# EXPORTS: the expected exports, space-separated and sorted (default: the VST 2 entry points);
# LIBRARIES: a regular expression of the libraries allowed beside the C library's (default: the
# panel's; the LV2 library passes one that matches nothing).
set -euo pipefail
plugin=$1
expected=${2:-VSTPluginMain main}
libraries=${3:-'^lib(xcb|xcb-xkb)\.so\.1$|^libxkbcommon(-x11)?\.so\.0$'}
fail=0
exports=$(nm -D --defined-only "$plugin" | awk '$2 != "A" {print $3}' | sort | tr '\n' ' ')
if [ "$exports" != "$expected " ]; then
    echo "FAIL: exports: $exports"
    fail=1
fi
if readelf -d "$plugin" | grep NEEDED | grep -Eq 'libstdc\+\+|libgcc_s'; then
    echo "FAIL: needs a shared C++ runtime:"
    readelf -d "$plugin" | grep NEEDED
    fail=1
fi
others=$(readelf -d "$plugin" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p' |
         grep -Ev '^(libc|libm|libdl|libpthread|librt|ld-linux[-a-z0-9_]*)\.so' |
         grep -Ev "$libraries" | tr '\n' ' ' || true)
if [ -n "$others" ]; then
    echo "FAIL: needs libraries beyond the allowed ones: $others"
    fail=1
fi
newest=$(objdump -T "$plugin" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -1)
if [ "$(printf '%s\n2.35\n' "$newest" | sort -V | tail -1)" != 2.35 ]; then
    echo "FAIL: needs glibc $newest:"
    objdump -T "$plugin" | grep "GLIBC_$newest"
    fail=1
fi
[ $fail -eq 0 ] && echo "exports: $exports; newest glibc needed: $newest"
exit $fail
