#!/bin/bash
# Checks the release archives package-release.sh wrote, unpacked as a user unpacks them: each
# is one folder NX7-<version>-<platform>-x64 (macOS: NX7-<version>-macos-universal) holding
# exactly the plugin libraries (macOS: bundles) the build tree lists, the user guide and every
# picture it shows, the licence texts, the preview video, the changelog and SHA256SUMS, whose
# checksums cover every other file and are correct. The Windows DLLs export exactly plugMain
# and SetLogCallback and import only Windows system DLLs; the Linux libraries export exactly
# those two functions; the macOS bundles pass check_bundle (macos-bundle-tools.sh).
#
#   check-release.sh DIST LINUX_BUILD WINDOWS_BUILD MACOS_BUILD
set -euo pipefail

repo_root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(cd "${1:?dist dir}" && pwd)
linux_build=${2:?Linux build dir}
windows_build=${3:?Windows build dir}
macos_build=${4:?macOS build dir}
version=$(head -n 1 "$repo_root/VERSION")
# shellcheck source-path=SCRIPTDIR source=windows-dll-tools.sh
source "$(dirname "$0")/windows-dll-tools.sh"
# shellcheck source-path=SCRIPTDIR source=macos-bundle-tools.sh
source "$(dirname "$0")/macos-bundle-tools.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# The files an archive's folder must hold, one path a line, sorted.
expected_files() {
    local platform=$1 build=$2 name
    if [ "$platform" = macos ]; then
        while read -r name _; do
            printf '%s.bundle/Contents/Info.plist\n%s.bundle/Contents/MacOS/%s\n' "$name" "$name" "$name"
        done < "$build/plugins.txt"
    else
        while read -r _ path; do basename "$path"; done < "$build/plugins.txt"
    fi
    echo docs/user-guide.md
    sed -n 's/.*](\([^)/]*\.png\)).*/docs\/\1/p' "$repo_root/docs/user-guide.md"
    echo licenses/NX7-LICENSE.txt
    echo licenses/stb-LICENSE.txt
    (cd "$repo_root/data" && find . -type f \( -name '*LICENSE*' -o -name '*LICENCE*' -o -name '*-OFL.txt' -o -name README.md \)) \
        | sed 's|^\./||; s|/|-|g; s|^|licenses/|'
    if [ "$platform" = windows ]; then
        echo licenses/GLEW-LICENSE.txt
        echo licenses/mingw-w64-runtime-copyright.txt
    fi
    if [ "$platform" = macos ]; then
        printf 'licenses/%s\n' GLEW-LICENSE.txt libc++-LICENSE.txt libc++abi-LICENSE.txt zig-compiler-rt-LICENSE.txt
    fi
    printf '%s\n' preview.mp4 CHANGELOG.md SHA256SUMS
}

# Exactly plugMain and SetLogCallback among a Linux library's defined dynamic symbols.
check_so_exports() {
    local exports
    exports=$(nm -D --defined-only "$1" | awk '{ print $3 }' | LC_ALL=C sort | tr '\n' ' ')
    [ "$exports" = "SetLogCallback plugMain " ] || fail "$1 should export exactly plugMain and SetLogCallback: $exports"
}

check_archive() {
    local platform=$1 build=$2 archive=$3 name folder plugin
    name=$(basename "$archive" .zip)
    name=${name%.tar.gz}
    echo "== $(basename "$archive")"
    [ -f "$archive" ] || { fail "$archive is missing"; return; }
    mkdir "$work/$platform"
    (cd "$work/$platform" && cmake -E tar xf "$archive") || { fail "$archive does not unpack"; return; }
    [ "$(ls -A "$work/$platform")" = "$name" ] || fail "$archive should hold the one folder $name: $(ls -A "$work/$platform")"
    folder="$work/$platform/$name"
    [ -d "$folder" ] || return

    diff -u --label expected --label "$(basename "$archive")" <(expected_files "$platform" "$build" | LC_ALL=C sort -u) \
        <(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) || fail "$archive holds other files than expected"
    (cd "$folder" && sha256sum --check --strict --quiet SHA256SUMS) || fail "$archive: wrong checksums in SHA256SUMS"
    diff <(cd "$folder" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort) \
        <(sed 's/^[0-9a-f]*  //' "$folder/SHA256SUMS" | LC_ALL=C sort) > /dev/null ||
        fail "$archive: SHA256SUMS does not list every other file exactly once"

    while read -r _ plugin; do
        plugin="$folder/$(basename "$plugin")"
        [ -e "$plugin" ] || continue
        if [ "$platform" = windows ]; then
            check_dll_tables "$plugin" || failed=1
        elif [ "$platform" = macos ]; then
            check_bundle "$plugin" "$version" || failed=1
        else
            check_so_exports "$plugin"
        fi
    done < "$build/plugins.txt"
    cmp -s "$folder/docs/user-guide.md" "$repo_root/docs/user-guide.md" || fail "$archive: the guide is not the source's"
    grep -qx "## $version" "$folder/CHANGELOG.md" || fail "$archive: CHANGELOG.md has no section ## $version"
    grep -q "MIT License" "$folder/licenses/NX7-LICENSE.txt" || fail "$archive: the project's licence is not MIT"
    local video
    video=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height:format=duration \
        -of default=noprint_wrappers=1 "file:$folder/preview.mp4") || fail "$archive: preview.mp4 is no video"
    case "$video" in
        *codec_name=h264*duration=[0-9]*) echo "preview.mp4: $(printf '%s' "$video" | tr '\n' ' ')" ;;
        *) fail "$archive: preview.mp4 is no H.264 video with a duration: $video" ;;
    esac
}

check_archive linux "$linux_build" "$dist/NX7-$version-linux-x64.tar.gz"
check_archive windows "$windows_build" "$dist/NX7-$version-windows-x64.zip"
check_archive macos "$macos_build" "$dist/NX7-$version-macos-universal.zip"
[ $failed -eq 0 ] && echo "release archives of $version: correct"
exit $failed
