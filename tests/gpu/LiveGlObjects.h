// GL objects alive in the current context, for tests that check what a plugin leaves behind.
#pragma once

#include "ffgl/gl/Gl.h"

#include <vector>

// Names alive among the first few thousand, by kind: textures, framebuffers, programs,
// shaders, buffers, vertex arrays, queries.
inline std::vector<int> LiveGlObjects() {
    std::vector<int> counts(7, 0);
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
