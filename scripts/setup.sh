#!/bin/sh
# Installs everything the build, the demo and the test suite need on Debian 12: compilers and
# CMake, GoogleTest and Google Benchmark, headless OpenGL (EGL + Mesa llvmpipe), GLEW, stb,
# the GLSL validator, clang-format, the mingw-w64 cross compiler, wine and Xvfb for the Windows plugin check,
# LLVM's Mach-O linker and tools for the macOS cross-build, ffmpeg, the font nx7render labels
# contact sheets with, the text recognition the tests read the HUD's text back with, and the
# Markdown converter that makes the guide's HTML page. Then unpacks the GLEW source the Windows
# and macOS cross-builds compile, fetches the zig toolchain the macOS cross-build compiles with
# and the person-segmentation models NX7 Alpha compiles in (npm; Debian's npm is installed only
# when no npm is on the PATH) and the photographs of people its tests look at.
# Safe to run again: installs only what is missing, and asks apt nothing when all is there.
set -eu

packages="
build-essential
cmake
g++
make
pkg-config
git
python3
libgtest-dev
libbenchmark-dev
libegl-dev
libgl1-mesa-dri
libopengl-dev
libglew-dev
libstb-dev
glslang-tools
clang-format
g++-mingw-w64-x86-64
mingw-w64-tools
wine64
xvfb
llvm
lld
dpkg-dev
ffmpeg
fonts-dejavu-core
tesseract-ocr
cmark-gfm
"

if [ "$(id -u)" -eq 0 ]; then
    as_root=
else
    as_root=sudo
fi

missing=
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

if [ -n "$missing" ]; then
    echo "setup: installing$missing"
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    # shellcheck disable=SC2086  # the list is meant to split into words
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi

"$(dirname "$0")/fetch-glew.sh"
"$(dirname "$0")/fetch-zig.sh"
"$(dirname "$0")/fetch-models.sh"
"$(dirname "$0")/fetch-test-photos.sh"
