// Physics field: body velocity by optical flow on the smoothed mask, and a damped spring
// driven by the body's acceleration. Two draws per frame from the same older state: the
// spring pair first, then the physics pair; the pairs flip and warm up together.
#pragma once

#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/ScreenQuad.h"
#include "framework/FieldGrid.h"
#include "framework/InternalProgram.h"
#include "framework/PingPongPair.h"

namespace fx {

class PhysicsPass {
public:
    bool Compile() { return program_.Compile(); }
    void Release() { program_.Release(); }

    // maskField: the newest smoothed mask field; dt: this frame's step; inertia: `Inertia`.
    void Draw(const ffgl::ScreenQuad& quad, const ffgl::OffscreenTarget& maskField, PingPongPair& physics,
              PingPongPair& spring, TexelSize fieldTexel, float dt, float inertia);

private:
    InternalProgram program_{"framework/fields/PhysicsPass.glsl"};
};

}  // namespace fx
