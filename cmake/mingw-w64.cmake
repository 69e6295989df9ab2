# Cross-compiling the Windows x64 plugin with mingw-w64 on Linux:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix thread model compilers are used because the win32 model lacks std::mutex and
# std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NX7_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NX7_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NX7_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${NX7_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NX7_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
