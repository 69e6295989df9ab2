// A float RGBA texture for shader tests, filled per texel from the uv at the texel centre,
// with linear filtering and clamped edges.
#pragma once

#include "ffgl/gl/Gl.h"

#include <array>
#include <functional>

using Rgba = std::array<float, 4>;
using Texel = std::function<Rgba(float u, float v)>;

class FloatTexture {
public:
    // Created on the active unit, whose binding (a texture a test bound) is put back.
    FloatTexture(int width, int height, const Texel& texel);
    ~FloatTexture() { glDeleteTextures(1, &id_); }
    FloatTexture(const FloatTexture&) = delete;
    FloatTexture& operator=(const FloatTexture&) = delete;

    GLuint Id() const { return id_; }

private:
    GLuint id_ = 0;
};
