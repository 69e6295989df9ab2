# stb single-file libraries (Debian's libstb-dev) as the interface target nx7_stb, included as
# <stb/NAME.h>. A cross-build (Windows, macOS) cannot put the host's /usr/include on its search
# path (it would shadow the target's headers), so there the headers it uses are copied into the
# build tree and that folder is searched instead.
find_path(NX7_STB_INCLUDE_DIR stb/stb_truetype.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT NX7_STB_INCLUDE_DIR)
    message(FATAL_ERROR "stb headers not found; install libstb-dev (scripts/setup.sh)")
endif()

add_library(nx7_stb INTERFACE)
if(CMAKE_CROSSCOMPILING)
    set(_nx7_stb_copy "${CMAKE_BINARY_DIR}/stb-include")
    foreach(header stb_truetype.h stb_image.h)
        configure_file("${NX7_STB_INCLUDE_DIR}/stb/${header}" "${_nx7_stb_copy}/stb/${header}" COPYONLY)
    endforeach()
    target_include_directories(nx7_stb INTERFACE "${_nx7_stb_copy}")
elseif(NOT NX7_STB_INCLUDE_DIR STREQUAL "/usr/include")
    target_include_directories(nx7_stb INTERFACE "${NX7_STB_INCLUDE_DIR}")
endif()
