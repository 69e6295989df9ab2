#include "debris/DebrisRenderPass.h"

#include "framework/PassDraw.h"

namespace debris {

void DebrisRenderPass::Draw(const ffgl::ScreenQuad& quad, const DebrisState& state, const DebrisBinPass& bins,
                            const Inputs& in) {
    ffgl::ShaderProgram& p = program_.Program();
    p.SetVec2("binSize", bins.BinSize().x, bins.BinSize().y);
    p.SetFloat("lastDt", in.lastDt);
    p.SetFloat("aspect", in.aspect);
    p.SetFloat("ptime", in.ptime);
    SetMaterialUniforms(p, *in.material);
    fx::DrawQuad(quad, p,
                 {{"fxTex", 0, in.picture},
                  {"atlasTex", 1, state.Atlas().Newest().Texture()},
                  {"s0Tex", 2, state.State(0).Newest().Texture()},
                  {"s1Tex", 3, state.State(1).Newest().Texture()},
                  {"s2Tex", 4, state.State(2).Newest().Texture()},
                  {"s3Tex", 5, state.State(3).Newest().Texture()},
                  {"binTex", 6, bins.Texture()}});
}

}  // namespace debris
