# Sourced by the fetch scripts. npm_pack PACKAGE FOLDER: packs the npm package PACKAGE (name and
# version) into FOLDER with `npm pack`, installing Debian's npm first when no npm is on the PATH,
# and prints the package file's path; fails, saying so, when npm leaves none.
npm_pack() {
    if ! command -v npm >/dev/null 2>&1; then
        if [ "$(id -u)" -eq 0 ]; then as_root=; else as_root=sudo; fi
        $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
        $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends npm >&2
    fi
    (cd "$2" && npm pack --silent "$1" > packed.txt)
    packed="$2/$(tail -n 1 "$2/packed.txt")"
    if [ ! -f "$packed" ]; then
        echo "npm pack $1 did not leave a package file" >&2
        return 1
    fi
    echo "$packed"
}
