#include "plugin/HudLayer.h"

#include "framework/MainPassUnits.h"
#include "framework/PassDraw.h"

#include <cmath>

namespace {

// Side of the layer for a "resolution" component: whole pixels, at least one.
GLsizei Side(GLfloat resolution) {
    return std::isfinite(resolution) && resolution >= 1.0f && resolution < 65536.0f
               ? static_cast<GLsizei>(std::lround(resolution))
               : 1;
}

}  // namespace

bool HudLayer::Build(const std::string& vertexSource, const std::string& fragmentSource) {
    Release();
    return program_.Compile(vertexSource, fragmentSource);
}

void HudLayer::Prepare(ffgl::ShaderProgram& main, const ffgl::ScreenQuad& quad, const FXBase::MainDraw& draw,
                       const std::string& content, const std::function<void(ffgl::ShaderProgram&)>& sendUniforms) {
    const GLsizei width = Side(draw.width);
    const GLsizei height = Side(draw.height);
    if (target_.Width() != width || target_.Height() != height || !target_.Exists()) {
        drawnFor_.clear();
        if (!program_.IsReady() || !target_.Create(width, height, GL_R32F)) {
            target_.Release();
            main.SetFloat("hudLayerOn", 0.0f);
            return;
        }
    }
    std::string drawFor = content;
    drawFor.append(reinterpret_cast<const char*>(&draw), sizeof draw);
    if (drawFor != drawnFor_) {
        program_.SetVec2("resolution", draw.width, draw.height);
        program_.SetVec2("maxUV", draw.maxU, draw.maxV);
        sendUniforms(program_);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        fx::DrawQuadInto(target_, quad, program_, {});
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        drawnFor_ = std::move(drawFor);
        ++draws_;
    }
    binding_.emplace();
    binding_->Bind(fx::kUnitEffectLayer, target_.Texture());
    main.SetInt("hudLayerTex", static_cast<int>(fx::kUnitEffectLayer));
    main.SetFloat("hudLayerOn", 1.0f);
}

void HudLayer::AfterDraw() { binding_.reset(); }

void HudLayer::Release() {
    binding_.reset();
    program_.Release();
    target_.Release();
    drawnFor_.clear();
}
