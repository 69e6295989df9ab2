#!/bin/sh
# Installs what is needed, builds, and renders the built-in demo scene through the plugin to
# out/demo.png. Extra arguments go to nx7render (e.g. --size 1280x720 --time 5 Contrast=0.8).
set -eu
repo_root=$(cd "$(dirname "$0")/.." && pwd)
"$repo_root/scripts/setup.sh"
"$repo_root/scripts/build.sh" "$repo_root/build"
mkdir -p "$repo_root/out"
"$repo_root/build/nx7render" --size 960x540 --time 4 --out "$repo_root/out/demo.png" "$@"
echo "wrote $repo_root/out/demo.png"
