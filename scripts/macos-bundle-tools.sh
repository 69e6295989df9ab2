# shellcheck shell=bash
# Sourced (not run) by the scripts that check the macOS plugin bundles: what macOS and a host
# rely on in a bundle, read with LLVM's Mach-O tools and python3 on Linux.

macos_slices="arm64 x86_64"
macos_minimum=11.0

# check_bundle <bundle> <version>: Contents/Info.plist parses, is a bundle's (package type BNDL)
# of the given version with an identifier, and names an executable that exists in
# Contents/MacOS. The executable is one universal binary of exactly an arm64 and an x86_64
# slice; each slice is a Mach-O bundle for macOS 11 or newer that exports exactly plugMain and
# SetLogCallback, imports /usr/lib/libSystem.B.dylib only, leaves no symbol undefined that it
# does not take from there, and carries an ad-hoc code signature that still matches its bytes.
# Prints what it found; returns 1 with FAIL lines on standard error.
check_bundle() {
    local bundle=$1 version=$2 name executable archs arch headers exports libraries undefined signatures failed=0
    name=$(basename "$bundle")
    executable=$(python3 - "$bundle/Contents/Info.plist" "$version" << 'PYTHON'
import plistlib
import sys

path, version = sys.argv[1:]
try:
    with open(path, "rb") as file:
        info = plistlib.load(file)
except (OSError, plistlib.InvalidFileException, ValueError) as error:
    sys.exit(f"FAIL: {path} does not parse: {error}")
wanted = {"CFBundlePackageType": "BNDL", "CFBundleShortVersionString": version, "CFBundleVersion": version}
for key, value in wanted.items():
    if info.get(key) != value:
        sys.exit(f"FAIL: {path}: {key} is {info.get(key)!r}, not {value!r}")
for key in ("CFBundleIdentifier", "CFBundleExecutable"):
    if not isinstance(info.get(key), str) or not info[key] or "/" in info[key]:
        sys.exit(f"FAIL: {path}: no usable {key}")
print(info["CFBundleExecutable"])
PYTHON
    ) || return 1
    executable="$bundle/Contents/MacOS/$executable"
    if [ ! -f "$executable" ]; then
        echo "FAIL: $name: Info.plist names $executable, which does not exist" >&2
        return 1
    fi
    archs=$(llvm-lipo-14 -archs "$executable" | tr ' ' '\n' | grep . | LC_ALL=C sort | tr '\n' ' ')
    archs=${archs% }
    if [ "$archs" != "arm64 x86_64" ]; then
        echo "FAIL: $name should hold exactly an arm64 and an x86_64 slice: $archs" >&2
        return 1
    fi
    for arch in $macos_slices; do
        headers=$(llvm-objdump --macho --arch="$arch" --private-headers "$executable")
        if ! printf '%s\n' "$headers" | grep -Eq '^MH_MAGIC_64 .* BUNDLE '; then
            echo "FAIL: $name ($arch) is not a Mach-O bundle" >&2
            failed=1
        fi
        if ! printf '%s\n' "$headers" | grep -A 4 'cmd LC_BUILD_VERSION' | grep -Eq "^ *minos $macos_minimum\$" ||
            ! printf '%s\n' "$headers" | grep -A 4 'cmd LC_BUILD_VERSION' | grep -Eq '^ *platform macos$'; then
            echo "FAIL: $name ($arch) is not marked for macOS $macos_minimum (LC_BUILD_VERSION)" >&2
            failed=1
        fi
        exports=$(llvm-objdump --macho --arch="$arch" --exports-trie "$executable" |
            awk '$1 ~ /^0x/ { print $2 }' | LC_ALL=C sort)
        if [ "$exports" != "$(printf '_SetLogCallback\n_plugMain')" ]; then
            echo "FAIL: $name ($arch) should export exactly plugMain and SetLogCallback; found" \
                "$(printf '%s' "$exports" | grep -c . || true):" >&2
            printf '%s\n' "$exports" | sed -n '1,20s/^/  /p' >&2
            failed=1
        fi
        libraries=$(llvm-objdump --macho --arch="$arch" --dylibs-used "$executable" |
            sed -n 's/^[[:space:]]*\([^ ]*\) (compatibility version.*/\1/p' | tr '\n' ' ')
        if [ "$libraries" != "/usr/lib/libSystem.B.dylib " ]; then
            echo "FAIL: $name ($arch) should import /usr/lib/libSystem.B.dylib only: $libraries" >&2
            failed=1
        fi
        # Two-level names: each undefined symbol says which library it comes from.
        undefined=$(llvm-nm --arch="$arch" -m -u "$executable" | grep -v '(from libSystem)$' || true)
        if [ -n "$undefined" ]; then
            echo "FAIL: $name ($arch) leaves symbols undefined that libSystem does not give:" >&2
            printf '%s\n' "$undefined" | sed -n '1,20s/^/  /p' >&2
            failed=1
        fi
    done
    # shellcheck disable=SC2086  # one argument per slice
    signatures=$(python3 "$(dirname "${BASH_SOURCE[0]}")/check-macho-signature.py" "$executable" $macos_slices) ||
        failed=1
    printf '%s\n' "$signatures" | sed "/./s/^/$name /"
    [ $failed -eq 0 ] && echo "$name: slices $archs; exports plugMain SetLogCallback; imports ${libraries% }; macOS $macos_minimum+;" \
        "$(stat -c %s "$executable") bytes"
    return $failed
}
