#!/bin/bash
# Loads the cross-built NX7FLIR.dll in a small Windows console host (tests/windows/DllProbe.cpp)
# under wine, proving the DLL loads, registers and answers the global calls on Windows.
# Expects check-windows-dll.sh to have built the DLL in the same build dir. The wine prefix
# lives in that build dir; its first creation takes some seconds, later runs well under one.
#
#   check-windows-dll-wine.sh <source dir> <mingw build dir>
#
# Exits 77 (reported as skipped) when mingw-w64 or wine64 is not installed.
set -euo pipefail

source_dir=${1:?source dir}
build_dir=${2:?mingw build dir}
skip=77
compiler=x86_64-w64-mingw32-g++-posix

if ! command -v "$compiler" > /dev/null; then
    echo "SKIP: $compiler not found; install g++-mingw-w64-x86-64"
    exit $skip
fi
wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then
    wine=/usr/lib/wine/wine64  # Debian's wine64 package without the wine launcher package
fi
if [ -z "$wine" ]; then
    echo "SKIP: wine64 not found; install wine64 to run the Windows DLL"
    exit $skip
fi
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=$(dirname "$wine")/wineserver

dll="$build_dir/NX7FLIR.dll"
[ -f "$dll" ] || { echo "FAIL: $dll not built; run check-windows-dll.sh first" >&2; exit 1; }

probe="$build_dir/dll_probe.exe"
probe_source="$source_dir/tests/windows/DllProbe.cpp"
if [ ! "$probe" -nt "$probe_source" ] || [ ! "$probe" -nt "$source_dir/ffgl/Abi.h" ]; then
    "$compiler" -std=c++17 -O1 -Wall -Wextra -Wshadow -static -I"$source_dir" "$probe_source" -o "$probe"
fi

export WINEPREFIX="$build_dir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono/Gecko installer prompts in a fresh prefix
unset DISPLAY                               # the global calls need no window system

windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }

status=0
timeout 120 "$wine" "$probe" "$(windows_path "$(realpath "$dll")")" || status=$?
# Let this prefix's wine server finish so no process outlives the test.
WINEPREFIX="$WINEPREFIX" timeout 30 "$wineserver" -w || true
exit $status
