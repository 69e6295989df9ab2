#!/bin/bash
# Packs the release archives from a built Linux tree, a built Windows (mingw-w64) tree and a
# built macOS tree (build-macos.sh):
#   DIST/NX7-<version>-linux-x64.tar.gz, DIST/NX7-<version>-windows-x64.zip and
#   DIST/NX7-<version>-macos-universal.zip
# each one folder holding every plugin library (macOS: bundle) the tree lists in its plugins.txt,
# the user guide as Markdown and as an HTML page with its pictures (docs/), the licence texts of
# everything inside the libraries (licenses/),
# a preview video rendered by the Linux tree's nx7render, the changelog and SHA256SUMS. Then
# checks the archives with check-release.sh. With --only linux the Linux archive alone is packed
# and checked, and WINDOWS_BUILD is not read (the suite's test of the check does that).
#
#   package-release.sh [--preview-size WxH] [--preview-seconds S] [--only linux] LINUX_BUILD WINDOWS_BUILD MACOS_BUILD DIST
set -euo pipefail

repo_root=$(cd "$(dirname "$0")/.." && pwd)
preview_size=640x360
preview_seconds=4
only=
while [ $# -gt 4 ]; do
    case "$1" in
        --preview-size) preview_size=$2 ;;
        --preview-seconds) preview_seconds=$2 ;;
        --only) [ "$2" = linux ] || { echo "package-release: --only takes linux" >&2; exit 2; }; only=$2 ;;
        *) echo "package-release: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done
linux_build=$(cd "${1:?Linux build dir}" && pwd)
[ -n "$only" ] || windows_build=$(cd "${2:?Windows build dir}" && pwd)
[ -n "$only" ] || macos_build=$(cd "${3:?macOS build dir}" && pwd)
mkdir -p "${4:?dist dir}"
dist=$(cd "$4" && pwd)

version=$(head -n 1 "$repo_root/VERSION")
if [ -z "$only" ] && ! command -v x86_64-w64-mingw32-objdump > /dev/null; then
    echo "SKIP: x86_64-w64-mingw32-objdump not found; install g++-mingw-w64-x86-64 to check the Windows archive"
    exit 77
fi
if ! command -v llvm-lipo-14 > /dev/null; then
    echo "SKIP: llvm-lipo-14 not found; install llvm to check the macOS archive"
    exit 77
fi

fail() {
    echo "package-release: $*" >&2
    exit 1
}

# A value of a build tree's CMake cache.
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

# The licence texts of what both libraries carry: the project's own, every licence file and
# origin note (README.md) of the data compiled into them (fonts, models), and the stb notice.
common_licenses() {
    local folder=$1 file stb_header
    cp "$repo_root/LICENSE" "$folder/NX7-LICENSE.txt"
    while IFS= read -r file; do
        cp "$repo_root/data/$file" "$folder/$(printf '%s' "$file" | tr '/' '-')"
    done < <(cd "$repo_root/data" && find . -type f \( -name '*LICENSE*' -o -name '*LICENCE*' -o -name '*-OFL.txt' -o -name README.md \) \
        | sed 's|^\./||' | sort)
    stb_header="$(cache_value "$linux_build" NX7_STB_INCLUDE_DIR)/stb/stb_image.h"
    [ -f "$stb_header" ] || fail "no stb header at $stb_header"
    {
        echo "stb_image and stb_truetype (https://github.com/nothings/stb), compiled into the plugins:"
        echo
        # The notice at the end of the header, without its comment markers.
        awk '/^This software is available under 2 licenses/ { keep = 1 } keep && /^\*\// { keep = 0 } keep' \
            "$stb_header"
    } > "$folder/stb-LICENSE.txt"
    grep -q "ALTERNATIVE A - MIT License" "$folder/stb-LICENSE.txt" || fail "no licence notice found in $stb_header"
}

# What the Windows libraries carry besides: GLEW and the mingw-w64 runtime, linked statically.
windows_licenses() {
    local folder=$1 glew mingw=/usr/share/doc/mingw-w64-x86-64-dev/copyright
    glew="$(cache_value "$windows_build" NX7_GLEW_SOURCE_DIR)/LICENSE.txt"
    [ -f "$glew" ] || fail "no GLEW licence at $glew"
    [ -f "$mingw" ] || fail "no mingw-w64 runtime copyright at $mingw"
    cp "$glew" "$folder/GLEW-LICENSE.txt"
    cp "$mingw" "$folder/mingw-w64-runtime-copyright.txt"
}

# What the macOS libraries carry besides: GLEW, and the C++ runtime zig built and ld64.lld linked
# in statically: libc++ and libc++abi (LLVM) and zig's compiler-rt.
macos_licenses() {
    local folder=$1 glew zig_root="$repo_root/third_party/zig"
    glew="$(cache_value "$macos_build/arm64" NX7_GLEW_SOURCE_DIR)/LICENSE.txt"
    [ -f "$glew" ] || fail "no GLEW licence at $glew"
    for file in "$zig_root/lib/libcxx/LICENSE.TXT" "$zig_root/lib/libcxxabi/LICENSE.TXT" "$zig_root/LICENSE"; do
        [ -f "$file" ] || fail "no licence at $file; run scripts/fetch-zig.sh"
    done
    cp "$glew" "$folder/GLEW-LICENSE.txt"
    cp "$zig_root/lib/libcxx/LICENSE.TXT" "$folder/libc++-LICENSE.txt"
    cp "$zig_root/lib/libcxxabi/LICENSE.TXT" "$folder/libc++abi-LICENSE.txt"
    cp "$zig_root/LICENSE" "$folder/zig-compiler-rt-LICENSE.txt"
}

# The guide, as Markdown and as one HTML page, and the pictures it shows.
copy_guide() {
    local folder=$1 picture
    cp "$repo_root/docs/user-guide.md" "$folder/"
    "$repo_root/scripts/guide-html.py" "$repo_root/docs/user-guide.md" "$folder/user-guide.html"
    while IFS= read -r picture; do
        cp "$repo_root/docs/$picture" "$folder/$picture"
    done < <(grep -oE '\]\([^)/]*\.(png|gif)\)' "$repo_root/docs/user-guide.md" | sed 's/^](//; s/)$//' | sort -u)
}

# The archive's folder name: NX7-<version>-linux-x64, -windows-x64 or -macos-universal.
release_name() {
    if [ "$1" = macos ]; then echo "NX7-$version-macos-universal"; else echo "NX7-$version-$1-x64"; fi
}

# stage <platform> <build dir>: the archive's folder, without the checksums.
stage() {
    local platform=$1 build=$2 folder path
    folder="$work/$(release_name "$platform")"
    mkdir -p "$folder/docs" "$folder/licenses"
    [ -s "$build/plugins.txt" ] || fail "no plugins.txt in $build; build it first"
    while read -r _ path; do
        [ -e "$path" ] || fail "$path is not built"
        cp -R "$path" "$folder/"
    done < "$build/plugins.txt"
    copy_guide "$folder/docs"
    common_licenses "$folder/licenses"
    [ "$platform" = windows ] && windows_licenses "$folder/licenses"
    [ "$platform" = macos ] && macos_licenses "$folder/licenses"
    cp "$repo_root/CHANGELOG.md" "$work/preview.mp4" "$folder/"
    (cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs -d '\n' sha256sum) > "$work/SHA256SUMS"
    mv "$work/SHA256SUMS" "$folder/"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Person scope keys the demo's people by its alpha; a full background shows the cold room.
"$linux_build/nx7render" --size "$preview_size" --start 2 --duration "$preview_seconds" --out "$work/preview.mp4" \
    Scope=Person Background=1 > /dev/null

linux_archive="$dist/NX7-$version-linux-x64.tar.gz"
windows_archive="$dist/NX7-$version-windows-x64.zip"
macos_archive="$dist/$(release_name macos).zip"
rm -f "$linux_archive" "$windows_archive" "$macos_archive"
stage linux "$linux_build"
(cd "$work" && tar -czf "$linux_archive" --owner=0 --group=0 "NX7-$version-linux-x64")
if [ -z "$only" ]; then
    stage windows "$windows_build"
    stage macos "$macos_build"
    (cd "$work" && cmake -E tar cf "$windows_archive" --format=zip "NX7-$version-windows-x64")
    (cd "$work" && cmake -E tar cf "$macos_archive" --format=zip "$(release_name macos)")
fi

"$repo_root/scripts/check-release.sh" ${only:+--only "$only"} "$dist"
ls -l "$dist"/NX7-"$version"-*
