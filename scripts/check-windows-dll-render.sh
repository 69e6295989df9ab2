#!/bin/bash
# Renders the demo scene with the cross-built NX7FLIR.dll in a Windows host (tests/windows/
# DllRender.cpp) under wine on an Xvfb display (wine's WGL gives an OpenGL 4.5 core llvmpipe
# context there), and compares its frames with the Linux library's frames of the same input
# within the golden tolerance. Expects check-windows-dll.sh to have built the DLL in the same
# build dir. Leaves input, outputs and the last frames as PNG files in <mingw build dir>/render.
#
#   check-windows-dll-render.sh <source dir> <mingw build dir> <render check tool> <linux plugin>
#
# Exits 77 (reported as skipped) when mingw-w64, wine64 or Xvfb is not installed.
set -euo pipefail

source_dir=${1:?source dir}
build_dir=${2:?mingw build dir}
check=${3:?render check tool}
linux_plugin=${4:?linux plugin}
skip=77
compiler=x86_64-w64-mingw32-g++-posix
width=160
height=90
frames=4
start=1.0
fps=30

if ! command -v "$compiler" > /dev/null; then
    echo "SKIP: $compiler not found; install g++-mingw-w64-x86-64"
    exit $skip
fi
wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then
    wine=/usr/lib/wine/wine64  # Debian's wine64 package without the wine launcher package
fi
if [ -z "$wine" ] || ! command -v Xvfb > /dev/null; then
    echo "SKIP: wine64 or Xvfb not found; install wine64 and xvfb to render with the Windows DLL"
    exit $skip
fi
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=$(dirname "$wine")/wineserver

dll="$build_dir/NX7FLIR.dll"
[ -f "$dll" ] || { echo "FAIL: $dll not built; run check-windows-dll.sh first" >&2; exit 1; }

host="$build_dir/dll_render.exe"
host_source="$source_dir/tests/windows/DllRender.cpp"
if [ ! "$host" -nt "$host_source" ] || [ ! "$host" -nt "$source_dir/ffgl/Abi.h" ]; then
    "$compiler" -std=c++17 -O1 -Wall -Wextra -Wshadow -static -I"$source_dir" "$host_source" -o "$host" \
        -lopengl32 -lgdi32 -luser32
fi

# Both libraries take the frame clock from the host's time, not from the wall clock, so the
# two runs show their frames at the same moments.
export FX_DEMO_CLOCK=1

work="$build_dir/render"
rm -rf "$work"
mkdir -p "$work"
"$check" prepare "$work" "$linux_plugin" $width $height $frames $start $fps

# A display of our own; Xvfb names the free display number it took on the descriptor given.
display_file="$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3> "$display_file" 2> "$work/xvfb.log" &
xvfb_pid=$!
export WINEPREFIX="$build_dir/wineprefix"
cleanup() {
    # Let this prefix's wine server finish (stopping it if it does not) before its display goes.
    WINEPREFIX="$WINEPREFIX" timeout 30 "$wineserver" -w || WINEPREFIX="$WINEPREFIX" "$wineserver" -k || true
    kill "$xvfb_pid" 2> /dev/null || true
    wait "$xvfb_pid" 2> /dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
[ -s "$display_file" ] || { echo "FAIL: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono/Gecko installer prompts in a fresh prefix

windows_path() { printf 'Z:%s' "$(realpath "$1")" | tr '/' '\\'; }

timeout 240 "$wine" "$host" "$(windows_path "$dll")" "$(windows_path "$work/input.rgba")" \
    $width $height $frames $start $fps "$(windows_path "$work")\\output.rgba"
"$check" compare "$work" $width $height $frames
