# Loaded after CMake's Darwin rules (CMAKE_USER_MAKE_RULES_OVERRIDE of cmake/zig-macos.cmake):
# a plugin is linked by ld64.lld as a Mach-O bundle for macOS 11, dead code stripped and
# ad-hoc signed (Apple silicon runs no unsigned code; the Intel slice gets the same), with the
# C++ runtime zig built for the target: libc++, libc++abi and compiler-rt, linked statically.
# NX7_ZIG_RUNTIME is found once per build tree, from the link line zig prints for an empty
# library (zig builds the runtime on first use, then keeps it in its cache), and again when
# zig's cache lost it.
set(_nx7_runtime_found ${NX7_ZIG_RUNTIME})
foreach(file IN LISTS NX7_ZIG_RUNTIME)
    if(NOT EXISTS "${file}")
        set(_nx7_runtime_found)
    endif()
endforeach()
if(NOT _nx7_runtime_found)
    set(_nx7_probe "${CMAKE_BINARY_DIR}/CMakeFiles/zig-runtime-probe")
    file(MAKE_DIRECTORY "${_nx7_probe}")
    file(WRITE "${_nx7_probe}/empty.cpp" "")
    execute_process(COMMAND "${NX7_ZIG}" c++ -target ${NX7_ZIG_TARGET} -O2 -shared -v empty.cpp -o empty.dylib
        WORKING_DIRECTORY "${_nx7_probe}" RESULT_VARIABLE _nx7_result OUTPUT_VARIABLE _nx7_out ERROR_VARIABLE _nx7_out)
    string(REGEX MATCHALL "[^ \n]+/lib(compiler_rt|c\\+\\+abi|c\\+\\+)\\.a" _nx7_runtime "${_nx7_out}")
    # On zig's first use its output also names each archive where it builds it.
    list(REMOVE_DUPLICATES _nx7_runtime)
    list(LENGTH _nx7_runtime _nx7_count)
    if(NOT _nx7_result EQUAL 0 OR NOT _nx7_count EQUAL 3)
        message(FATAL_ERROR "Could not find zig's C++ runtime for ${NX7_ZIG_TARGET}:\n${_nx7_out}")
    endif()
    get_filename_component(_nx7_zig_dir "${NX7_ZIG}" DIRECTORY)
    list(APPEND _nx7_runtime "${_nx7_zig_dir}/lib/libc/darwin/libSystem.11.tbd")
    set(NX7_ZIG_RUNTIME "${_nx7_runtime}" CACHE INTERNAL "zig's C++ runtime archives and the libSystem stub")
endif()

list(JOIN NX7_ZIG_RUNTIME " " _nx7_runtime_args)
set(CMAKE_CXX_CREATE_SHARED_MODULE
    "${NX7_LD64} -arch ${NX7_MACOS_ARCH} -platform_version macos ${NX7_MACOS_MINIMUM} ${NX7_MACOS_MINIMUM} -bundle -dead_strip -adhoc_codesign <LINK_FLAGS> -o <TARGET> <OBJECTS> <LINK_LIBRARIES> ${_nx7_runtime_args}")
# ld64.lld is run directly, not through a compiler driver: no -Xlinker before its options.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "-force_load <LIB_ITEM>")
