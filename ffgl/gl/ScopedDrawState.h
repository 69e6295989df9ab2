// The fixed-function state every pass of the plugin draws with, set for the length of one host
// call and then put back as the host left it: no blending, scissor, depth or stencil test, face
// culling, sRGB conversion, logic op, rasterizer discard, sample mask or alpha to coverage;
// polygons filled, all colour channels written. A host may leave any of these on;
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
        glGetIntegerv(GL_POLYGON_MODE, polygonMode_);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    ~ScopedDrawState() {
        for (int i = 0; i < kCount; ++i) {
            if (wasEnabled_[i]) glEnable(kCapabilities[i]);
        }
        glColorMask(colourMask_[0], colourMask_[1], colourMask_[2], colourMask_[3]);
        glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode_[0]));
    }
    ScopedDrawState(const ScopedDrawState&) = delete;
    ScopedDrawState& operator=(const ScopedDrawState&) = delete;

private:
    static constexpr int kCount = 10;
    static constexpr GLenum kCapabilities[kCount] = {GL_BLEND,          GL_SCISSOR_TEST,
                                                     GL_DEPTH_TEST,     GL_STENCIL_TEST,
                                                     GL_CULL_FACE,      GL_FRAMEBUFFER_SRGB,
                                                     GL_COLOR_LOGIC_OP, GL_RASTERIZER_DISCARD,
                                                     GL_SAMPLE_MASK,    GL_SAMPLE_ALPHA_TO_COVERAGE};

    GLboolean wasEnabled_[kCount] = {};
    GLboolean colourMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint polygonMode_[2] = {GL_FILL, GL_FILL};  // a core context keeps one mode for both faces
};

}  // namespace ffgl
