// The OpenGL entry points of the plugin, loaded by GLEW at the first instantiation.
#pragma once

#include <GL/glew.h>
