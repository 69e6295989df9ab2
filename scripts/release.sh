#!/bin/sh
# Makes the release: installs what is needed, builds the plugins in Release for Linux
# (build-release-linux, with nx7render for the preview video), for Windows with mingw-w64
# (build-release-windows, its DLLs' export and import tables checked) and for macOS with zig
# (build-release-macos, universal bundles checked), and writes
#   dist/NX7-<version>-linux-x64.tar.gz, dist/NX7-<version>-windows-x64.zip and
#   dist/NX7-<version>-macos-universal.zip
# (package-release.sh), checked as a user would unpack them (check-release.sh).
set -eu
repo_root=$(cd "$(dirname "$0")/.." && pwd)
linux_build="$repo_root/build-release-linux"
windows_build="$repo_root/build-release-windows"
macos_build="$repo_root/build-release-macos"
"$repo_root/scripts/setup.sh"

cmake -S "$repo_root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release
# shellcheck disable=SC2046  # one argument per target
cmake --build "$linux_build" -j2 --target $(cut -d ' ' -f 1 "$linux_build/plugins.txt") nx7render
"$repo_root/scripts/check-windows-dll.sh" "$repo_root" "$windows_build"
"$repo_root/scripts/check-macos-bundles.sh" "$repo_root" "$macos_build"
"$repo_root/scripts/package-release.sh" "$linux_build" "$windows_build" "$macos_build" "$repo_root/dist"
