// The full-screen quad every pass draws: two triangles covering clip space -1..1.
// Each vertex holds a texture coordinate (attribute 1, vec2) ahead of a position
// (attribute 0, vec3); texture coordinate (0,0) is the bottom-left corner.
#pragma once

#include "ffgl/gl/Gl.h"

namespace ffgl {

class ScreenQuad {
public:
    ScreenQuad() = default;
    ScreenQuad(const ScreenQuad&) = delete;
    ScreenQuad& operator=(const ScreenQuad&) = delete;

    // Creates the vertex buffer and vertex array; leaves the previous bindings in place.
    bool Initialise();
    // Draws the six vertices as a triangle list with the current program.
    void Draw() const;
    // Draws the quad `instances` times; the vertex stage tells them apart by gl_InstanceID.
    void DrawInstanced(GLsizei instances) const;
    // For many draws in a row: the vertex array to bind once (and put back) around them, and
    // a draw with it bound.
    GLuint VertexArray() const { return vertexArray_; }
    void DrawBound() const;
    void Release();

    bool IsReady() const { return vertexArray_ != 0; }

private:
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
};

}  // namespace ffgl
