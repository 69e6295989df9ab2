#!/bin/sh
# Checks that every C++ file of the project follows .clang-format (Debian 12's clang-format 14).
# Fix with: clang-format -i <files>
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h' | grep -v '^third_party/')
# shellcheck disable=SC2086  # one argument per file
clang-format --dry-run -Werror $files
