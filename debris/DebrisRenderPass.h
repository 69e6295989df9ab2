// The last debris pass: the effect picture composed with the pieces, drawn over the bound
// framebuffer at the current viewport.
#pragma once

#include "debris/DebrisBinPass.h"
#include "debris/DebrisMaterial.h"
#include "debris/DebrisState.h"
#include "ffgl/gl/ScreenQuad.h"
#include "framework/InternalProgram.h"

namespace debris {

class DebrisRenderPass {
public:
    struct Inputs {
        GLuint picture = 0;  // the effect's finished picture
        float aspect = 1.0f;
        float lastDt = 0.0f;
        float ptime = 0.0f;  // the particle clock, seconds
        const DebrisMaterial* material = nullptr;
    };

    fx::InternalProgram& Program() { return program_; }

    // Reads Newest() of the state and atlas and the bins drawn from them.
    void Draw(const ffgl::ScreenQuad& quad, const DebrisState& state, const DebrisBinPass& bins, const Inputs& in);

private:
    fx::InternalProgram program_{"debris/DebrisRenderPass.glsl"};
};

}  // namespace debris
