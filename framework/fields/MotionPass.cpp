#include "framework/fields/MotionPass.h"

#include "framework/PassDraw.h"

namespace fx {

void MotionPass::Draw(const ffgl::ScreenQuad& quad, PingPongPair& motion, const Inputs& in) {
    ffgl::ShaderProgram& p = program_.Program();
    p.SetVec2("maxUV", in.maxU, in.maxV);
    p.SetVec2("fieldTexel", in.fieldTexel.x, in.fieldTexel.y);
    p.SetFloat("sens", in.sens);
    p.SetFloat("decay", in.decay);
    p.SetFloat("warm", motion.WarmUp().Uniform());
    DrawQuadInto(motion.Next(), quad, p,
                 {{"inputTexture", 0, in.inputTexture}, {"prevTex", 1, motion.Newest().Texture()}});
    motion.Flip();
}

}  // namespace fx
