#!/bin/bash
# Cross-builds the macOS plugins on Linux (Release): each plugin the build lists in its
# plugins.txt as a bundle for Apple silicon and Intel Macs, macOS 11 or newer:
#   BUILD/<name>.bundle/Contents/Info.plist and BUILD/<name>.bundle/Contents/MacOS/<name>
# the latter one universal binary of an arm64 and an x86_64 slice, each built in its own CMake
# tree (BUILD/arm64, BUILD/x86_64) with zig and ld64.lld (cmake/zig-macos.cmake) and merged by
# llvm-lipo. BUILD/plugins.txt then lists "<name> <bundle>" lines. Fetches zig when missing.
#
#   build-macos.sh BUILD [cmake]
#
# zig keeps the C++ runtime it builds for each target (about a minute the first time) in
# $NX7_ZIG_CACHE_DIR, by default ~/.cache/nx7/zig, so later builds on the machine reuse it.
# Exits 77 (reported as skipped) when the LLVM tools are not installed.
set -euo pipefail

repo_root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:?build dir}"
build_dir=$(cd "$1" && pwd)
cmake=${2:-cmake}

for tool in llvm-lipo-14 ld64.lld-14 llvm-ar-14 python3; do
    if ! command -v "$tool" > /dev/null; then
        echo "SKIP: $tool not found; install llvm and lld (scripts/setup.sh) to build the macOS plugins"
        exit 77
    fi
done
if [ ! -f "$repo_root/third_party/glew/src/glew.c" ]; then
    echo "FAIL: GLEW source missing in $repo_root/third_party/glew; run scripts/fetch-glew.sh" >&2
    exit 1
fi
"$repo_root/scripts/fetch-zig.sh" > /dev/null

export ZIG_GLOBAL_CACHE_DIR=${NX7_ZIG_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/nx7/zig}
export ZIG_LOCAL_CACHE_DIR=$ZIG_GLOBAL_CACHE_DIR
version=$(head -n 1 "$repo_root/VERSION")
slices="arm64 x86_64"

for arch in $slices; do
    tree="$build_dir/$arch"
    mkdir -p "$tree"
    # zig caches what it compiles itself; a compiler launcher would only stand in its way.
    "$cmake" -S "$repo_root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/zig-macos.cmake" \
        -DNX7_MACOS_ARCH="$arch" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER= \
        > "$tree/configure.log" 2>&1 || { cat "$tree/configure.log" >&2; exit 1; }
    # shellcheck disable=SC2046  # one argument per target
    "$cmake" --build "$tree" --target $(cut -d ' ' -f 1 "$tree/plugins.txt") -j2
done

# write_info_plist NAME FILE: the Info.plist of a plugin bundle.
write_info_plist() {
    python3 - "$1" "$version" "$2" << 'PYTHON'
import plistlib
import sys

name, version, path = sys.argv[1:]
info = {
    "CFBundleDevelopmentRegion": "en",
    "CFBundleExecutable": name,
    "CFBundleIdentifier": "com.nx7fx." + name,
    "CFBundleInfoDictionaryVersion": "6.0",
    "CFBundleName": name,
    "CFBundlePackageType": "BNDL",
    "CFBundleShortVersionString": version,
    "CFBundleVersion": version,
    "CFBundleSupportedPlatforms": ["MacOSX"],
    "LSMinimumSystemVersion": "11.0",
}
with open(path, "wb") as out:
    plistlib.dump(info, out)
PYTHON
}

listing="$build_dir/plugins.txt.partial"
: > "$listing"
first_tree="$build_dir/${slices%% *}"
while read -r name _; do
    slice_files=()
    for arch in $slices; do
        slice_files+=("$(sed -n "s/^$name //p" "$build_dir/$arch/plugins.txt")")
    done
    bundle="$build_dir/$name.bundle"
    rm -rf "$bundle"
    mkdir -p "$bundle/Contents/MacOS"
    llvm-lipo-14 -create "${slice_files[@]}" -output "$bundle/Contents/MacOS/$name"
    write_info_plist "$name" "$bundle/Contents/Info.plist"
    echo "$name $bundle" >> "$listing"
    echo "$name.bundle: $(llvm-lipo-14 -archs "$bundle/Contents/MacOS/$name")"
done < "$first_tree/plugins.txt"
mv "$listing" "$build_dir/plugins.txt"
