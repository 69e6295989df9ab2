#!/bin/bash
# Cross-builds the macOS plugin bundles (build-macos.sh) and checks what macOS and a host will
# see of each bundle the build lists in its plugins.txt (macos-bundle-tools.sh): Info.plist,
# both slices, exports, imports, undefined symbols, the minimum macOS and the code signatures.
#
#   check-macos-bundles.sh <source dir> <build dir> [cmake]
#
# Exits 77 (reported as skipped) when the LLVM tools are not installed.
set -euo pipefail

source_dir=${1:?source dir}
build_dir=${2:?build dir}
cmake=${3:-cmake}
# shellcheck source-path=SCRIPTDIR source=macos-bundle-tools.sh
source "$(dirname "$0")/macos-bundle-tools.sh"

"$source_dir/scripts/build-macos.sh" "$build_dir" "$cmake"

version=$(head -n 1 "$source_dir/VERSION")
failed=0
while read -r _ bundle; do
    check_bundle "$bundle" "$version" || failed=1
done < "$build_dir/plugins.txt"
exit $failed
