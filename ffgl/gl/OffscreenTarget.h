// A render target: one framebuffer object with a single colour texture (GL_RGBA8, GL_RGBA16F,
// GL_RGBA32F, GL_RG32F or GL_R32F) on colour attachment 0, linear filtering, clamped to the edge,
// no depth buffer. An empty target (framebuffer id 0) stands for a missing one.
#pragma once

#include "ffgl/gl/Gl.h"

namespace ffgl {

class OffscreenTarget {
public:
    OffscreenTarget() = default;
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    OffscreenTarget(OffscreenTarget&& other) noexcept;
    OffscreenTarget& operator=(OffscreenTarget&& other) noexcept;

    // Creates the framebuffer and texture, replacing anything held before; the framebuffer
    // bindings are restored afterwards. An incomplete framebuffer is released again and
    // reported as false; so is a side larger than GL_MAX_TEXTURE_SIZE, with no GL error left.
    bool Create(GLsizei width, GLsizei height, GLenum internalFormat);
    // Deletes framebuffer and texture and leaves the target empty; an empty target is left alone.
    void Release();

    bool Exists() const { return fbo_ != 0; }
    GLuint Fbo() const { return fbo_; }
    GLuint Texture() const { return texture_; }
    GLsizei Width() const { return width_; }
    GLsizei Height() const { return height_; }
    GLenum InternalFormat() const { return internalFormat_; }

private:
    GLuint fbo_ = 0;
    GLuint texture_ = 0;
    GLsizei width_ = 0;
    GLsizei height_ = 0;
    GLenum internalFormat_ = 0;
};

}  // namespace ffgl
