#!/bin/sh
# Unpacks the public photographs of people the tests look at, astronaut.png (public domain,
# NASA) and camera.png (CC0, by Lav Varshney), from Debian's python3-skimage package, downloaded
# with apt-get and unpacked without installing it, into third_party/test-photos. Each must have
# the SHA-256 below (the hand-made person masks of tests/gpu/person-masks are drawn on exactly
# these pictures); any other file is refused. Safe to run again: does nothing once both are
# there and check out.
set -eu

repo_root=$(cd "$(dirname "$0")/.." && pwd)
target="$repo_root/third_party/test-photos"
sums="88431cd9653ccd539741b555fb0a46b61558b301d4110412b5bc28b5e3ea6cb5  astronaut.png
b0793d2adda0fa6ae899c03989482bff9a42d3d5690fc7e3648f2795d730c23a  camera.png"

# Succeeds when both photographs are in folder $1 with their SHA-256; otherwise says which one
# is missing or differs.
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
(cd "$work" && apt-get download python3-skimage > /dev/null 2>&1)
dpkg-deb -x "$work"/python3-skimage_*.deb "$work/x"
mkdir "$work/photos"
for name in astronaut.png camera.png; do
    found=$(find "$work/x" -path "*/skimage/data/$name" | head -n 1)
    [ -n "$found" ] && cp "$found" "$work/photos/$name"
done
if ! check_photos "$work/photos"; then
    echo "fetch-test-photos: python3-skimage does not hold the expected photographs; nothing was installed" >&2
    exit 1
fi
mkdir -p "$repo_root/third_party"
rm -rf "$target"
mv "$work/photos" "$target"
echo "Test photographs unpacked to $target"
