// GL objects alive in the current context, for tests that check what a plugin leaves behind.
#pragma once

#include "ffgl/gl/Gl.h"
#include "ffgl/gl/GlewLoader.h"

#include <vector>

// Names alive among the first few thousand, by kind: textures, framebuffers, programs,
// shaders, buffers, vertex arrays, queries. A context must be current; the GL entry points
// are loaded on first use (a test may count before any plugin has loaded them).
inline std::vector<int> LiveGlObjects() {
    std::vector<int> counts(7, 0);
    if (!ffgl::InitGlewOnce()) return counts;
    for (GLuint name = 1; name < 4096; ++name) {
        counts[0] += glIsTexture(name);
        counts[1] += glIsFramebuffer(name);
        counts[2] += glIsProgram(name);
        counts[3] += glIsShader(name);
        counts[4] += glIsBuffer(name);
        counts[5] += glIsVertexArray(name);
        counts[6] += glIsQuery(name);
    }
    return counts;
}

inline int LiveQueries() { return LiveGlObjects()[6]; }
