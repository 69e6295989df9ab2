// The fixed-function state every pass of the plugin draws with, set for the length of one host
// call and then put back as the host left it: no blending, scissor test, depth test, face
// culling or sRGB conversion, all colour channels written. A host may leave any of these on;
// passes rely on them being off and never change them themselves.
#pragma once

#include "ffgl/gl/Gl.h"

namespace ffgl {

class ScopedDrawState {
public:
    ScopedDrawState() {
        for (int i = 0; i < kCount; ++i) {
            wasEnabled_[i] = glIsEnabled(kCapabilities[i]);
            glDisable(kCapabilities[i]);
        }
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask_);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~ScopedDrawState() {
        for (int i = 0; i < kCount; ++i) {
            if (wasEnabled_[i]) glEnable(kCapabilities[i]);
        }
        glColorMask(colourMask_[0], colourMask_[1], colourMask_[2], colourMask_[3]);
    }
    ScopedDrawState(const ScopedDrawState&) = delete;
    ScopedDrawState& operator=(const ScopedDrawState&) = delete;

private:
    static constexpr int kCount = 5;
    static constexpr GLenum kCapabilities[kCount] = {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE,
                                                     GL_FRAMEBUFFER_SRGB};

    GLboolean wasEnabled_[kCount] = {};
    GLboolean colourMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

}  // namespace ffgl
