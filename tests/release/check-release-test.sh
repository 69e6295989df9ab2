#!/bin/bash
# The release check against a Linux archive packed from a built tree (with a tiny preview video,
# no Release build and no Windows DLLs): package-release.sh packs it and check-release.sh must
# pass it. Then copies of it, each broken one way, must fail the check with the name of what is
# wrong: each copy gets a SHA256SUMS that matches what it holds, so only the expected names
# can tell.
#
#   check-release-test.sh BUILD WORK
set -euo pipefail

repo_root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build dir}" && pwd)
work=${2:?work dir}
version=$(head -n 1 "$repo_root/VERSION")
name="NX7-$version-linux-x64"
rm -rf "$work"
mkdir -p "$work/dist"

"$repo_root/scripts/package-release.sh" --preview-size 64x36 --preview-seconds 0.2 --only linux \
    "$build" - - "$work/dist"
archive="$work/dist/$name.tar.gz"

failed=0
# refused <case> <name the check must report> <command that breaks the unpacked folder...>
refused() {
    local case=$1 missing=$2 copy
    shift 2
    copy="$work/$(printf '%s' "$case" | tr ' ' '-')"
    mkdir -p "$copy/unpacked" "$copy/dist"
    tar -xzf "$archive" -C "$copy/unpacked"
    (
        cd "$copy/unpacked/$name"
        "$@"
        find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs -d '\n' sha256sum > "$copy/sums"
        mv "$copy/sums" SHA256SUMS
    )
    (cd "$copy/unpacked" && tar -c "$name" | gzip -1 > "$copy/dist/$name.tar.gz")  # the fastest level will do
    if "$repo_root/scripts/check-release.sh" --only linux "$copy/dist" > "$copy/check.log" 2>&1; then
        echo "FAIL: the check passed an archive with $case" >&2
        failed=1
    elif ! grep -qF -- "$missing" "$copy/check.log"; then
        echo "FAIL: the check refused an archive with $case but did not name $missing:" >&2
        cat "$copy/check.log" >&2
        failed=1
    else
        echo "refused as it should be: $case"
    fi
}

refused "no licence of the models" licenses/models-LICENSE-Apache-2.0 rm licenses/models-LICENSE-Apache-2.0
refused "a font licence renamed" licenses/fonts-VT323-OFL.txt mv licenses/fonts-VT323-OFL.txt licenses/VT323-OFL.txt
refused "no NX7 Alpha" NX7Alpha.so rm NX7Alpha.so
refused "no NX7 FLIR" NX7FLIR.so rm NX7FLIR.so
refused "a picture of the guide missing" docs/volume-3d-sheet.png rm docs/volume-3d-sheet.png
exit $failed
