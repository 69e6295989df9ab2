// OpenGL for the host's own sources: core-profile prototypes, resolved by GLVND's libOpenGL.
// Kept out of the host's public headers so that code also using the plugin's loader (GLEW)
// can include both.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
