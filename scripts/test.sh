#!/bin/sh
# The test suite: installs what is needed, then builds and runs every test twice, in a normal
# build and in an AddressSanitizer + UndefinedBehaviorSanitizer build (separate build trees).
set -eu
repo_root=$(cd "$(dirname "$0")/.." && pwd)
"$repo_root/scripts/setup.sh"
"$repo_root/scripts/check-format.sh"

# Headless GL: compile shaders afresh each run so timings and results do not depend on a cache.
export MESA_SHADER_CACHE_DISABLE=true

"$repo_root/scripts/build.sh" "$repo_root/build"
ctest --test-dir "$repo_root/build" --output-on-failure -j2

# Leak checking is off: Mesa's llvmpipe and the GL dispatch libraries keep process-lifetime
# allocations (compiled shader code, per-thread dispatch tables) that LeakSanitizer reports as
# leaks although they are not ours. Addresses and undefined behaviour are still checked.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$repo_root/scripts/build.sh" "$repo_root/build-sanitize" -DNX7_SANITIZE=ON
# The Windows DLL and macOS bundle checks (labels "windows", "macos") build their own cross
# trees, which the sanitizer setting does not reach, and the GPU tests under the driver capped
# at OpenGL 4.1 (label "gl41") repeat tests of the normal run: all run once, in the normal build.
ctest --test-dir "$repo_root/build-sanitize" --output-on-failure -j2 -LE "windows|macos|gl41"
