// A framebuffer drawing into the textures of two existing targets at once (colour attachments
// 0 and 1, both draw buffers on), for a pass with two outputs. It owns only the framebuffer
// object; the textures stay the targets'.
#pragma once

#include "ffgl/gl/OffscreenTarget.h"

namespace fx {

class DualTargetFramebuffer {
public:
    DualTargetFramebuffer() = default;
    DualTargetFramebuffer(const DualTargetFramebuffer&) = delete;
    DualTargetFramebuffer& operator=(const DualTargetFramebuffer&) = delete;

    // Replaces anything held before; the framebuffer bindings are restored afterwards. False
    // (and nothing held) when either target is missing or the framebuffer is incomplete.
    bool Create(const ffgl::OffscreenTarget& first, const ffgl::OffscreenTarget& second);
    void Release();

    bool Exists() const { return fbo_ != 0; }
    GLuint Fbo() const { return fbo_; }

private:
    GLuint fbo_ = 0;
};

}  // namespace fx
