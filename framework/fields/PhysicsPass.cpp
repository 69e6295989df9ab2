#include "framework/fields/PhysicsPass.h"

#include "framework/PassDraw.h"

namespace fx {

void PhysicsPass::Draw(const ffgl::ScreenQuad& quad, const ffgl::OffscreenTarget& maskField, PingPongPair& physics,
                       PingPongPair& spring, TexelSize fieldTexel, float dt, float inertia) {
    ffgl::ShaderProgram& p = program_.Program();
    p.SetVec2("fieldTexel", fieldTexel.x, fieldTexel.y);
    p.SetFloat("dt", dt);
    p.SetFloat("warm", physics.WarmUp().Uniform());
    p.SetFloat("inertia", inertia);
    const ffgl::OffscreenTarget* destinations[2] = {&spring.Next(), &physics.Next()};
    for (int stage = 0; stage < 2; ++stage) {
        p.SetFloat("stage", static_cast<float>(stage));
        DrawQuadInto(*destinations[stage], quad, p,
                     {{"fieldTex", 0, maskField.Texture()},
                      {"physTex", 1, physics.Newest().Texture()},
                      {"physVTex", 2, spring.Newest().Texture()}});
    }
    physics.Flip();
    spring.Flip();
}

}  // namespace fx
