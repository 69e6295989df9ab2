#!/bin/sh
# Unpacks the public pictures of people the tests and the guide look at into
# third_party/test-photos, each from a Debian package downloaded with apt-get and unpacked
# without installing it: astronaut.png (public domain, NASA) and camera.png (CC0, by Lav
# Varshney) from python3-skimage, and vtest.avi (a street video of people walking, full length;
# OpenCV's sample data, Apache-2.0 and BSD-3-Clause) from opencv-doc. Each must have the SHA-256
# below (the hand-made person masks of tests/gpu/person-masks are drawn on exactly the two
# photographs); any other file is refused. Only the named files are unpacked. Safe to run again:
# does nothing once all are there and check out.
set -eu

repo_root=$(cd "$(dirname "$0")/.." && pwd)
target="$repo_root/third_party/test-photos"
sums="88431cd9653ccd539741b555fb0a46b61558b301d4110412b5bc28b5e3ea6cb5  astronaut.png
b0793d2adda0fa6ae899c03989482bff9a42d3d5690fc7e3648f2795d730c23a  camera.png
45cddc9490be69345cbdab64ca583be65987e864ca408038e648db99e10516cf  vtest.avi"

# Succeeds when every picture is in folder $1 with its SHA-256; otherwise says which one is
# missing or differs.
check_photos() {
    status=0
    while read -r expected name; do
        if [ ! -f "$1/$name" ]; then
            echo "fetch-test-photos: $name is missing from $1" >&2
            status=1
            continue
        fi
        actual=$(sha256sum "$1/$name" | cut -d ' ' -f 1)
        if [ "$actual" != "$expected" ]; then
            echo "fetch-test-photos: $1/$name has SHA-256 $actual, not $expected; refusing it" >&2
            status=1
        fi
    done <<EOF
$sums
EOF
    return $status
}

if [ -d "$target" ] && check_photos "$target" 2>/dev/null; then
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos"
# unpack PACKAGE PATH-PATTERN NAME...: copies each NAME found under PATH-PATTERN in the package,
# unpacking nothing else of it.
unpack() {
    package=$1
    pattern=$2
    shift 2
    (cd "$work" && apt-get download "$package" > /dev/null 2>&1)
    mkdir -p "$work/x"
    for name in "$@"; do
        dpkg-deb --fsys-tarfile "$work/${package}"_*.deb |
            tar -x -C "$work/x" --wildcards "$pattern/$name" 2> /dev/null || true
        found=$(find "$work/x" -path "$pattern/$name" | head -n 1)
        [ -n "$found" ] && cp "$found" "$work/photos/$name"
    done
    rm -rf "$work/x" "$work/${package}"_*.deb
}
unpack python3-skimage "*/skimage/data" astronaut.png camera.png
unpack opencv-doc "*/examples/data" vtest.avi
if ! check_photos "$work/photos"; then
    echo "fetch-test-photos: the packages do not hold the expected pictures; nothing was installed" >&2
    exit 1
fi
mkdir -p "$repo_root/third_party"
rm -rf "$target"
mv "$work/photos" "$target"
echo "Test photographs unpacked to $target"
