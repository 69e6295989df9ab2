#!/bin/sh
# Unpacks the GLEW source (Debian's glew 2.2.0 source package) into third_party/glew for the
# Windows cross-build, which compiles GLEW statically: Debian ships no mingw build of it.
# Enables deb-src entries mirroring the existing debian.sources (apt needs them for
# `apt-get source`). Safe to run again: does nothing once the source is in place.
set -eu

repo_root=$(cd "$(dirname "$0")/.." && pwd)
target="$repo_root/third_party/glew"
wanted_version=2.2.0

if [ -f "$target/src/glew.c" ]; then
    echo "GLEW source already in $target"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=
else
    as_root=sudo
fi

debian_sources=/etc/apt/sources.list.d/debian.sources
src_list=/etc/apt/sources.list.d/nx7-deb-src.sources

# One deb-src stanza per deb stanza of debian.sources, with the same URIs, suites,
# components and key.
deb_src_stanzas() {
    awk '
        function flush() {
            if (isdeb && uris != "") {
                if (printed) print ""
                print "Types: deb-src"
                print uris; print suites; print components
                if (signed != "") print signed
                printed = 1
            }
            isdeb = 0; uris = suites = components = signed = ""
        }
        /^[[:space:]]*$/ { flush(); next }
        /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") isdeb = 1; next }
        /^URIs:/ { uris = $0; next }
        /^Suites:/ { suites = $0; next }
        /^Components:/ { components = $0; next }
        /^Signed-By:/ { signed = $0; next }
        END { flush() }
    ' "$debian_sources"
}

if [ ! -f "$debian_sources" ]; then
    echo "fetch-glew: $debian_sources not found; cannot add the matching deb-src entries" >&2
    exit 1
fi

wanted_list=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$work" "$wanted_list"' EXIT
deb_src_stanzas > "$wanted_list"
if ! cmp -s "$wanted_list" "$src_list"; then
    $as_root install -m 0644 "$wanted_list" "$src_list"
fi
$as_root apt-get update -qq

# apt-get source runs unprivileged where it can; the temporary folder must be writable by
# the user apt drops to when run as root.
chmod 0777 "$work"
(cd "$work" && apt-get source -qq glew)
unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "glew-$wanted_version*" | head -n 1)
if [ -z "$unpacked" ] || [ ! -f "$unpacked/src/glew.c" ]; then
    echo "fetch-glew: glew $wanted_version source package did not unpack as expected" >&2
    exit 1
fi

mkdir -p "$repo_root/third_party"
rm -rf "$target.partial"
cp -R "$unpacked" "$target.partial"
mv "$target.partial" "$target"
echo "GLEW $wanted_version source unpacked to $target"
