#!/bin/bash
# Checks the release archives package-release.sh wrote, unpacked as a user unpacks them: each
# is one folder NX7-<version>-<platform>-x64 (macOS: NX7-<version>-macos-universal) holding
# exactly both plugin libraries (macOS: bundles), the user guide (Markdown and HTML) and every
# picture it shows, the licence texts, the preview video, the changelog and SHA256SUMS, whose
# checksums cover every other file and are correct. The Windows DLLs export exactly plugMain and
# SetLogCallback and import only Windows system DLLs; the Linux libraries export exactly those
# two functions; the macOS bundles pass check_bundle (macos-bundle-tools.sh). With --only
# linux, the Linux archive alone.
#
#   check-release.sh [--only linux] DIST
set -euo pipefail

repo_root=$(cd "$(dirname "$0")/.." && pwd)
only=
if [ "${1:-}" = --only ]; then
    [ "${2:-}" = linux ] || { echo "check-release: --only takes linux" >&2; exit 2; }
    only=$2
    shift 2
fi
dist=$(cd "${1:?dist dir}" && pwd)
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

# The plugin libraries of a platform's archive, named here rather than taken from the build,
# so that a build which left one out makes a release the check refuses.
plugins() {
    case "$1" in
        linux) printf '%s\n' NX7FLIR.so NX7Alpha.so ;;
        windows) printf '%s\n' NX7FLIR.dll NX7Alpha.dll ;;
        macos) printf '%s\n' NX7FLIR.bundle NX7Alpha.bundle ;;
    esac
}

# The files an archive's folder must hold, one path a line. The licence texts are named one by
# one: the project's, the stb notice, each font's OFL text, the models' licence and the origin
# note of the models, for Windows GLEW's and the mingw-w64 runtime's, for macOS GLEW's and those
# of the C++ runtime linked in.
expected_files() {
    local platform=$1 plugin
    if [ "$platform" = macos ]; then
        while read -r plugin; do
            printf '%s/Contents/Info.plist\n%s/Contents/MacOS/%s\n' "$plugin" "$plugin" "${plugin%.bundle}"
        done < <(plugins macos)
    else
        plugins "$platform"
    fi
    echo docs/user-guide.md
    echo docs/user-guide.html
    grep -oE '\]\([^)/]*\.(png|gif)\)' "$repo_root/docs/user-guide.md" | sed 's/^](/docs\//; s/)$//' | sort -u
    printf 'licenses/%s\n' NX7-LICENSE.txt stb-LICENSE.txt \
        fonts-Anton-OFL.txt fonts-ArchivoBlack-OFL.txt fonts-BeVietnamPro-OFL.txt fonts-BebasNeue-OFL.txt \
        fonts-Oswald-OFL.txt fonts-PressStart2P-OFL.txt fonts-ShareTechMono-OFL.txt fonts-VT323-OFL.txt \
        models-LICENSE-Apache-2.0 models-README.md
    if [ "$platform" = windows ]; then
        printf 'licenses/%s\n' GLEW-LICENSE.txt mingw-w64-runtime-copyright.txt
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
    local platform=$1 archive=$2 name folder plugin
    name=$(basename "$archive" .zip)
    name=${name%.tar.gz}
    echo "== $(basename "$archive")"
    [ -f "$archive" ] || { fail "$archive is missing"; return; }
    mkdir "$work/$platform"
    (cd "$work/$platform" && cmake -E tar xf "$archive") || { fail "$archive does not unpack"; return; }
    [ "$(ls -A "$work/$platform")" = "$name" ] || fail "$archive should hold the one folder $name: $(ls -A "$work/$platform")"
    folder="$work/$platform/$name"
    [ -d "$folder" ] || return

    diff -u --label expected --label "$(basename "$archive")" <(expected_files "$platform" | LC_ALL=C sort -u) \
        <(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) || fail "$archive holds other files than expected"
    (cd "$folder" && sha256sum --check --strict --quiet SHA256SUMS) || fail "$archive: wrong checksums in SHA256SUMS"
    diff <(cd "$folder" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort) \
        <(sed 's/^[0-9a-f]*  //' "$folder/SHA256SUMS" | LC_ALL=C sort) > /dev/null ||
        fail "$archive: SHA256SUMS does not list every other file exactly once"

    while read -r plugin; do
        plugin="$folder/$plugin"
        [ -e "$plugin" ] || continue
        if [ "$platform" = windows ]; then
            check_dll_tables "$plugin" || failed=1
        elif [ "$platform" = macos ]; then
            check_bundle "$plugin" "$version" || failed=1
        else
            check_so_exports "$plugin"
        fi
    done < <(plugins "$platform")
    cmp -s "$folder/docs/user-guide.md" "$repo_root/docs/user-guide.md" || fail "$archive: the guide is not the source's"
    "$repo_root/scripts/guide-html.py" --check "$folder/docs/user-guide.md" || fail "$archive: the guide's pictures or sections are missing"
    grep -q "<h1 id=" "$folder/docs/user-guide.html" || fail "$archive: docs/user-guide.html is not the guide's HTML page"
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

check_archive linux "$dist/NX7-$version-linux-x64.tar.gz"
if [ -z "$only" ]; then
    check_archive windows "$dist/NX7-$version-windows-x64.zip"
    check_archive macos "$dist/NX7-$version-macos-universal.zip"
fi
[ $failed -eq 0 ] && echo "release archives of $version: correct"
exit $failed
