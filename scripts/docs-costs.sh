#!/bin/bash
# Writes the cost tables of the user guide ("What a frame costs") from the frame benchmark's cost
# mode: each plugin's table sits between the guide's lines "<!-- begin costs: NAME -->" and
# "<!-- end costs: NAME -->". The frame ratios are measured, so they move from run to run; the
# rows, passes, reads per pixel and target memory are counted from the code and do not. With
# --check nothing is written and nothing is timed: it fails, showing the difference, when the
# guide's rows or counted 1080p columns are not what the benchmark counts now.
#
#   docs-costs.sh [--check] [build dir] [rounds]     (default: build, 6 alternating rounds)
set -euo pipefail

repo_root=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
build_dir=$(cd "${1:-$repo_root/build}" && pwd)
rounds=${2:-6}
guide="$repo_root/docs/user-guide.md"
bench="$build_dir/bench/nx7_frame_bench"
[ -x "$bench" ] || { echo "docs-costs: no $bench; build it first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The cost tables of a file, marker lines included, with the measured columns and the 4K target
# memory emptied, as the benchmark's counting mode leaves them (counting at 4K too would take
# many minutes; the same code counts both sizes).
counted_columns() {
    awk -F'|' -v OFS='|' '
        /^<!-- begin costs: / { inside = 1; print; next }
        /^<!-- end costs: / { inside = 0; print; next }
        inside && /^\|/ && $3 !~ /frame, 1080p/ && $3 !~ /^---/ { $3 = " "; $4 = " "; $8 = " " }
        inside { print }
    ' "$1"
}

if [ $check -eq 1 ]; then
    "$bench" 1 counts 2> /dev/null > "$work/tables.md"
    if ! diff -u --label "docs/user-guide.md (counted columns)" --label "what the benchmark counts" \
        <(counted_columns "$guide") <(counted_columns "$work/tables.md"); then
        echo "docs-costs: the guide's cost tables differ from what the code counts; run scripts/docs-costs.sh" >&2
        exit 1
    fi
    exit 0
fi

"$bench" "$rounds" costs > "$work/tables.md"
cp "$guide" "$work/guide.md"
while read -r begin; do
    end=${begin/begin costs/end costs}
    if ! grep -qxF "$begin" "$work/guide.md" || ! grep -qxF "$end" "$work/guide.md"; then
        echo "docs-costs: $guide has no lines \"$begin\" and \"$end\" to put the table between" >&2
        exit 1
    fi
    awk -v begin="$begin" -v end="$end" -v tables="$work/tables.md" '
        BEGIN { while ((getline line < tables) > 0) { if (line == begin) on = 1; if (on) table = table line "\n"; if (line == end) on = 0 } }
        $0 == begin { printf "%s", table; skipping = 1; next }
        $0 == end { skipping = 0; next }
        !skipping { print }
    ' "$work/guide.md" > "$work/next.md"
    mv "$work/next.md" "$work/guide.md"
done < <(grep '^<!-- begin costs: ' "$work/tables.md")
if ! cmp -s "$guide" "$work/guide.md"; then
    cp "$work/guide.md" "$guide"
    echo "docs-costs: updated $guide"
fi
