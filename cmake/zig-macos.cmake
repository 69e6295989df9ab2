# Cross-compiling the macOS plugins on Linux (scripts/build-macos.sh builds both slices):
#   cmake -S . -B build-macos-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/zig-macos.cmake -DNX7_MACOS_ARCH=arm64
# zig (third_party/zig, scripts/fetch-zig.sh) compiles C and C++ for macOS 11 against the macOS
# headers and libSystem stub it ships, and builds libc++ for the target. LLVM's ld64.lld links
# the plugins (cmake/zig-macos-rules.cmake): zig's own Mach-O linker cannot limit the exported
# symbols, and would export all of libc++.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_VERSION 20)  # the Darwin release of macOS 11

set(NX7_MACOS_ARCH arm64 CACHE STRING "macOS slice to build: arm64 or x86_64")
set(NX7_MACOS_MINIMUM 11.0)
if(NX7_MACOS_ARCH STREQUAL "arm64")
    set(_nx7_zig_arch aarch64)
elseif(NX7_MACOS_ARCH STREQUAL "x86_64")
    set(_nx7_zig_arch x86_64)
else()
    message(FATAL_ERROR "NX7_MACOS_ARCH must be arm64 or x86_64, not \"${NX7_MACOS_ARCH}\"")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${NX7_MACOS_ARCH})
set(NX7_ZIG_TARGET ${_nx7_zig_arch}-macos.${NX7_MACOS_MINIMUM})
# The try_compile projects of the compiler checks load this file again with these values. They
# build static libraries: linking a program would make zig build a debug C++ runtime.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NX7_MACOS_ARCH NX7_ZIG_RUNTIME)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(NX7_ZIG "${CMAKE_CURRENT_LIST_DIR}/../third_party/zig/zig")
if(NOT EXISTS "${NX7_ZIG}")
    message(FATAL_ERROR "zig not found at ${NX7_ZIG}; run scripts/fetch-zig.sh")
endif()
get_filename_component(NX7_ZIG "${NX7_ZIG}" REALPATH)
set(CMAKE_C_COMPILER "${NX7_ZIG}" cc)
set(CMAKE_CXX_COMPILER "${NX7_ZIG}" c++)
# Given as the compilers' target, the compiler identification only compiles (-c --target=...):
# linking its test program would make zig build a debug C++ runtime.
set(CMAKE_C_COMPILER_TARGET ${NX7_ZIG_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${NX7_ZIG_TARGET})
find_program(CMAKE_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 llvm-ranlib REQUIRED)
find_program(NX7_LD64 NAMES ld64.lld-14 ld64.lld REQUIRED)

set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/zig-macos-rules.cmake")

set(CMAKE_FIND_ROOT_PATH "${CMAKE_CURRENT_LIST_DIR}/../third_party/zig/lib/libc")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
