// Temporal filter of the input's alpha, drawn at input size into the stabilised input pair,
// whose newest element becomes the frame's working input.
#pragma once

#include "ffgl/gl/ScreenQuad.h"
#include "framework/InternalProgram.h"
#include "framework/PingPongPair.h"

namespace fx {

class EdgeStabilisationPass {
public:
    bool Compile() { return program_.Compile(); }
    void Release() { program_.Release(); }

    void Draw(const ffgl::ScreenQuad& quad, GLuint hostInput, PingPongPair& stabilised, float amin);

private:
    InternalProgram program_{"framework/fields/EdgeStabilisationPass.glsl"};
};

}  // namespace fx
