#!/bin/sh
# Configures and builds one build tree: build.sh <build dir> [extra cmake arguments...]
# Two parallel jobs: the machines this runs on have two cores.
set -eu
repo_root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
shift
cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" -j2
