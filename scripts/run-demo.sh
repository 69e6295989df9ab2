#!/bin/sh
# Installs what is needed, builds, and renders the built-in demo scene through the plugin: a
# short video, out/demo.mp4, and a still, out/demo.png. Extra arguments go to both nx7render
# runs (e.g. Contrast=0.8 Title="HELLO|WORLD").
set -eu
repo_root=$(cd "$(dirname "$0")/.." && pwd)
"$repo_root/scripts/setup.sh"
"$repo_root/scripts/build.sh" "$repo_root/build"
mkdir -p "$repo_root/out"
# Person scope keys the people by the scene's alpha; a full background shows the cold room.
look="Scope=Person Background=1"
# shellcheck disable=SC2086  # the look is meant to split into its settings
"$repo_root/build/nx7render" --size 640x360 --start 2 --duration 4 --out "$repo_root/out/demo.mp4" $look "$@"
# shellcheck disable=SC2086
"$repo_root/build/nx7render" --size 960x540 --start 4 --out "$repo_root/out/demo.png" $look "$@"
