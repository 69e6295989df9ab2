#include "plugin/HudLayer.h"

#include "framework/MainPassUnits.h"
#include "framework/PassDraw.h"

HudLayer::HudLayer() : layer_(fx::kUnitEffectLayer, "hudLayerTex", "hudLayerOn") {}

bool HudLayer::Build(const std::string& vertexSource, const std::string& fragmentSource) {
    drawnFor_.clear();
    return layer_.Build(vertexSource, fragmentSource);
}

void HudLayer::Prepare(ffgl::ShaderProgram& main, const ffgl::ScreenQuad& quad, const FXBase::MainDraw& draw,
                       const std::string& content, const std::function<void(ffgl::ShaderProgram&)>& sendUniforms) {
    bool created = false;
    if (!layer_.Ensure(draw, created)) {
        drawnFor_.clear();
        layer_.Off(main);
        return;
    }
    if (created) drawnFor_.clear();
    std::string drawFor = content;
    drawFor.append(reinterpret_cast<const char*>(&draw), sizeof draw);
    if (drawFor != drawnFor_) {
        sendUniforms(layer_.Program());
        layer_.SendDraw(draw);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        fx::DrawQuadInto(layer_.Target(), quad, layer_.Program(), {});
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        drawnFor_ = std::move(drawFor);
        ++draws_;
    }
    layer_.Bind(main);
}

void HudLayer::Release() {
    layer_.Release();
    drawnFor_.clear();
}
