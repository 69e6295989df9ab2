# GLEW as the interface target nx7_glew.
# Linux: Debian's shared libGLEW. Windows (mingw-w64 cross-build) and macOS (zig cross-build):
# GLEW compiled statically from Debian's glew source package, unpacked by scripts/fetch-glew.sh
# into NX7_GLEW_SOURCE_DIR. On macOS GLEW finds the GL functions in the system's OpenGL
# framework, which it opens at run time; nothing links the framework.
add_library(nx7_glew INTERFACE)
if(WIN32 OR APPLE)
    set(NX7_GLEW_SOURCE_DIR "${CMAKE_SOURCE_DIR}/third_party/glew" CACHE PATH "Unpacked glew source package")
    if(NOT EXISTS "${NX7_GLEW_SOURCE_DIR}/src/glew.c")
        message(FATAL_ERROR "GLEW source not found in ${NX7_GLEW_SOURCE_DIR}; run scripts/fetch-glew.sh")
    endif()
    add_library(nx7_glew_static STATIC "${NX7_GLEW_SOURCE_DIR}/src/glew.c")
    target_include_directories(nx7_glew_static PUBLIC "${NX7_GLEW_SOURCE_DIR}/include")
    # No GLU: it is not used, and on macOS its header would come from the framework.
    target_compile_definitions(nx7_glew_static PUBLIC GLEW_STATIC GLEW_NO_GLU)
    target_compile_options(nx7_glew_static PRIVATE -w)
    if(WIN32)
        target_link_libraries(nx7_glew_static PUBLIC opengl32)
    endif()
    target_link_libraries(nx7_glew INTERFACE nx7_glew_static)
else()
    find_package(GLEW REQUIRED)
    find_package(OpenGL REQUIRED COMPONENTS OpenGL)
    target_link_libraries(nx7_glew INTERFACE GLEW::GLEW OpenGL::OpenGL)
endif()
