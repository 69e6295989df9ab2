#!/bin/bash
# Makes every picture of the README and the user guide with nx7render, from the command lines
# in docs/pictures.list, run from the source root with the build's nx7render. With --check
# nothing is written: each picture is rendered into a scratch folder and compared with the
# committed one by the given compare tool (the golden-frame tolerance; an animated GIF frame by
# frame, as ffmpeg decodes it), every line must appear word for word in a document, and every
# picture a document shows must come from a line.
#
#   docs-pictures.sh [--check COMPARE_TOOL] [build dir]     (default: build)
set -euo pipefail

repo_root=$(cd "$(dirname "$0")/.." && pwd)
compare=
if [ "${1:-}" = --check ]; then
    compare=$(realpath "${2:?--check needs the compare tool}")
    [ -x "$compare" ] || { echo "docs-pictures: no compare tool $compare" >&2; exit 1; }
    shift 2
fi
build_dir=$(cd "${1:-$repo_root/build}" && pwd)
list="$repo_root/docs/pictures.list"
documents=("$repo_root/README.md" "$repo_root/docs/user-guide.md")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A shader cache of its own, kept between runs and shared by the build trees: every picture's
# fresh plugin instances compile the same programs, which the cache then serves at once. The
# pictures are the same either way.
export MESA_SHADER_CACHE_DISABLE=false
export MESA_SHADER_CACHE_DIR="${XDG_CACHE_HOME:-${HOME:-$build_dir}/.cache}/nx7-docs-pictures"

failed=0
fail() {
    echo "docs-pictures: $*" >&2
    failed=1
}

# Whether a rendered picture matches the committed one; an animated GIF has the same number of
# frames and each matches its counterpart.
same_picture() {
    local rendered=$1 committed=$2 frame
    case "$committed" in *.gif) ;; *) "$compare" "$rendered" "$committed"; return ;; esac
    rm -rf "$work/frames" && mkdir -p "$work/frames/rendered" "$work/frames/committed"
    ffmpeg -nostdin -v error -i "file:$rendered" "$work/frames/rendered/%04d.png" || return 1
    ffmpeg -nostdin -v error -i "file:$committed" "$work/frames/committed/%04d.png" || return 1
    [ "$(ls "$work/frames/rendered")" = "$(ls "$work/frames/committed")" ] || {
        echo "docs-pictures: $committed has $(ls "$work/frames/committed" | wc -l) frames, the render $(ls "$work/frames/rendered" | wc -l)" >&2
        return 1
    }
    for frame in "$work/frames/committed"/*.png; do
        "$compare" "$work/frames/rendered/$(basename "$frame")" "$frame" || return 1
    done
}

# The pictures the documents show, as paths from the source root: the README names them from
# the root, the guide from its own folder.
shown=$( (grep -oE '\]\(docs/[^)]*\.(png|gif)\)' "$repo_root/README.md" | sed 's/^](//; s/)$//'
    grep -oE '\]\([^)/]*\.(png|gif)\)' "$repo_root/docs/user-guide.md" | sed 's/^](/docs\//; s/)$//') | sort -u)
made=

cd "$repo_root"
while IFS= read -r line; do
    case "$line" in '' | '#'*) continue ;; esac
    words=()
    eval "words=($line)"
    if [ "${words[0]}" != build/nx7render ]; then
        fail "a line must start with build/nx7render: $line"
        continue
    fi
    out=
    for ((i = 1; i < ${#words[@]} - 1; i++)); do
        [ "${words[i]}" = --out ] && out=${words[i + 1]}
    done
    case "$out" in
        docs/*.png | docs/*.gif) ;;
        *) fail "a line must write a docs/*.png or docs/*.gif picture: $line"; continue ;;
    esac
    made="$made$out"$'\n'
    grep -qF -- "$line" "${documents[@]}" || fail "no document shows the line that makes $out: $line"

    target="$out"
    [ -n "$compare" ] && target="$work/$(basename "$out")"
    arguments=("$build_dir/nx7render")
    for ((i = 1; i < ${#words[@]}; i++)); do
        if [ "${words[i - 1]}" = --out ]; then
            arguments+=("$target")
        elif [[ "${words[i]}" == build/* ]]; then
            arguments+=("$build_dir/${words[i]#build/}")  # a plugin of the build under test
        else
            arguments+=("${words[i]}")
        fi
    done
    started=$(date +%s%N)
    if ! "${arguments[@]}" > "$work/render.log" 2>&1; then
        cat "$work/render.log" >&2
        fail "rendering $out failed"
        continue
    fi
    tenths=$((($(date +%s%N) - started) / 100000000))
    printf 'docs-pictures: %-28s %3d.%d s\n' "$out" $((tenths / 10)) $((tenths % 10))
    if [ -n "$compare" ]; then
        if [ ! -f "$out" ]; then
            fail "$out is not committed; run scripts/docs-pictures.sh"
        elif ! same_picture "$target" "$out"; then
            fail "$out is stale: the line renders another picture; run scripts/docs-pictures.sh and look at it"
        fi
    fi
done < "$list"

while IFS= read -r picture; do
    [ -z "$picture" ] || grep -qxF -- "$picture" <<< "$made" || fail "$picture is shown but no line of $list makes it"
done <<< "$shown"
while IFS= read -r picture; do
    [ -z "$picture" ] || grep -qxF -- "$picture" <<< "$shown" || fail "$picture is made but no document shows it"
done <<< "$made"
exit $failed
