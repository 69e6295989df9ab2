// The HUD's static layer: the coverage of the look's white HUD strokes but the tracked
// bodies' (the texts, frames, marks and scales), drawn into a float target of its own only
// when what it shows changes, and bound for the main pass, which reads one texel per pixel
// instead of laying the HUD out for every pixel every frame.
#pragma once

#include "ffgl/gl/ScreenQuad.h"
#include "plugin/InkLayer.h"

#include <cstdint>
#include <functional>
#include <string>

class HudLayer {
public:
    HudLayer();

    // Compiles the layer's program; false leaves none.
    bool Build(const std::string& vertexSource, const std::string& fragmentSource);
    // In the main pass, once the main program's uniforms are set. `content` holds everything
    // the layer shows besides the main draw's size and picture part (`draw`): when any of it
    // changed, the layer is drawn again, its program's other uniforms set by `sendUniforms`.
    // Then the layer is bound for the main program ("hudLayerTex"); where no layer could be
    // made, "hudLayerOn" is 0 and the main program leaves it out.
    void Prepare(ffgl::ShaderProgram& main, const ffgl::ScreenQuad& quad, const FXBase::MainDraw& draw,
                 const std::string& content, const std::function<void(ffgl::ShaderProgram&)>& sendUniforms);
    // After the main draw: the layer's unit gets back what it held.
    void AfterDraw() { layer_.AfterDraw(); }
    // Program and target (GL context required); the next Prepare draws the layer afresh.
    void Release();

    // Times the layer was drawn since construction, for tests: unchanged frames never draw it.
    uint64_t Draws() const { return draws_; }

private:
    InkLayer layer_;
    std::string drawnFor_;  // the content and size the target holds, empty for none
    uint64_t draws_ = 0;
};
