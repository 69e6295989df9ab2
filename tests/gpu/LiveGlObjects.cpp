/*
 * Counts live GL objects by asking about names one after another, as GL has no call that lists
 * them. LiveGlObjects loads the entry points, takes a probe limit from NextName and sums the glIs*
 * answers; CountDifference then puts two such counts into words. Both rely on one order of kinds,
 * that of kKinds.
 */
#include "tests/gpu/LiveGlObjects.h"

#include "ffgl/gl/Gl.h"
#include "ffgl/gl/GlewLoader.h"

#include <algorithm>

namespace {

constexpr GLuint kMinimumProbe = 4096;
// Names are not always handed out in order; probing this far past the newest one covers reuse
// and growth alike.
constexpr GLuint kProbeMargin = 4096;

// The name the context would give a new object of each kind now, the highest of them.
GLuint NextName() {
    GLuint texture = 0, framebuffer = 0, buffer = 0, vertexArray = 0, query = 0;
    glGenTextures(1, &texture);
    glGenFramebuffers(1, &framebuffer);
    glGenBuffers(1, &buffer);
    glGenVertexArrays(1, &vertexArray);
    glGenQueries(1, &query);
    // Unlike names from glGen*, which become objects on first bind, these two exist at once and
    // would be counted if not deleted below.
    const GLuint program = glCreateProgram();
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glDeleteTextures(1, &texture);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteQueries(1, &query);
    glDeleteProgram(program);
    glDeleteShader(shader);
    return std::max({texture, framebuffer, buffer, vertexArray, query, program, shader});
}

const char* const kKinds[] = {"textures", "framebuffers", "programs", "shaders", "buffers", "vertex arrays", "queries"};

}  // namespace

std::vector<int> LiveGlObjects() {
    std::vector<int> counts(7, 0);
    if (!ffgl::InitGlewOnce()) return counts;
    // With 10 as the highest new name the limit is 4106, so names 1 to 4105 are probed.
    const GLuint limit = std::max(kMinimumProbe, NextName() + kProbeMargin);
    for (GLuint name = 1; name < limit; ++name) {
        // GL_TRUE is 1 and GL_FALSE 0, so the answers can be added directly.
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

std::string CountDifference(const std::vector<int>& before, const std::vector<int>& after) {
    std::string text;
    for (size_t kind = 0; kind < before.size() && kind < after.size(); ++kind) {
        if (before[kind] == after[kind]) continue;
        text += (text.empty() ? "" : ", ") + std::string(kKinds[kind]) + " " + std::to_string(before[kind]) + " -> " +
                std::to_string(after[kind]);
    }
    return text;
}
