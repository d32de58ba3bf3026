#!/usr/bin/env bash
# Cross-builds both Windows DLLs and checks each under wine with the test host of this folder:
# its binary-interface checks, and the renders and parameter texts compared with those of the
# Linux plug-in in BUILD (default build/), written afresh by the Linux test host. Also checks that
# each DLL exports only its two entry points and imports only system DLLs, and (panel.sh) that
# each DLL's panel shows the Linux panel's picture and takes the mouse.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/windows/verdict.sh"
build=${1:-${DRUBEL_BUILD_DIR:-$root/build}}
win64=${DRUBEL_WIN64_DIR:-$root/build-win64}
win32=${DRUBEL_WIN32_DIR:-$root/build-win32}
started=$(date +%s)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo dpkg --add-architecture i386
fi
"$root/scripts/install-packages.sh" wine wine64 wine32:i386 binutils-mingw-w64-x86-64 \
    binutils-mingw-w64-i686
installed=$(date +%s)
DRUBEL_WIN64_DIR=$win64 DRUBEL_WIN32_DIR=$win32 "$root/scripts/build-windows.sh"
built=$(date +%s)

# The reference, from the Linux plug-in of this run.
cmake --build "$build" --target drubel_winhost > /dev/null
reference=$(mktemp)
# A fresh, headless wine of our own; mono and gecko are not needed.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
trap 'wineserver -k 2> /dev/null || true; rm -rf "$WINEPREFIX" "$reference"' EXIT
echo "linux: $("$build/drubel_winhost" "$build/drubel.so" --reference "$reference" | tail -1)"
wineboot -i > /dev/null 2>&1
wineserver -w

fail=0
for dir in "$win64" "$win32"; do
    case $dir in
        "$win64") name=win64 triple=x86_64-w64-mingw32 ;;
        *) name=win32 triple=i686-w64-mingw32 ;;
    esac
    dll=$dir/drubel.dll
    exports=$("$triple-objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        awk '/\[/ && $NF != "Table" {print $NF}' | sort | tr '\n' ' ')
    imports=$("$triple-objdump" -p "$dll" | awk '/DLL Name:/ {print $3}' | sort | tr '\n' ' ')
    echo "$name: exports: $exports; imports: $imports"
    if [ "$exports" != "VSTPluginMain main " ]; then
        echo "FAIL: $dll exports $exports"
        fail=1
    fi
    for i in $imports; do
        case ${i,,} in kernel32.dll | advapi32.dll | msvcrt.dll | user32.dll | gdi32.dll) ;; *)
            echo "FAIL: $dll imports $i"
            fail=1
            ;;
        esac
    done

    cp "$reference" "$dir/winhost-reference.txt"
    # Every voice-lane path the DLL and this CPU have, forced in turn (the lanes fall back to
    # the widest the CPU has): each must give the Linux plug-in's samples.
    isas="default plain"
    if [ $name = win64 ]; then
        isas="default plain sse2"
        grep -qw avx2 /proc/cpuinfo && isas="$isas avx2"
        grep -qw avx512f /proc/cpuinfo && isas="$isas avx512"
    fi
    for isa in $isas; do
        log=$dir/winhost-$isa.log
        status=0
        simd=()
        [ $isa = default ] || simd=(DRUBEL_SIMD=$isa)
        # The console's line ends are CR LF.
        (cd "$dir" && env "${simd[@]}" wine drubel_winhost.exe drubel.dll --check \
            winhost-reference.txt) 2>&1 | tr -d '\r' > "$log" || status=$?
        wineserver -w
        grep -E '^(FAIL|  |equal)' "$log" || true
        wine_verdict "$name ($isa lanes)" "$log" $status || fail=1
    done
done
# The panel in a window of each DLL, under an Xvfb of its own.
"$root/tests/windows/panel.sh" "$win64" "$win32" || fail=1
finished=$(date +%s)
echo "windows: packages $((installed - started)) s, builds $((built - installed)) s," \
    "wine runs $((finished - built)) s"
exit $fail
