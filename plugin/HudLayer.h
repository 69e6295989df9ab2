// The HUD's layer: in red the coverage of the look's white HUD strokes but the tracked bodies'
// (the texts, frames, marks and scales), drawn only when what it shows changes; in green the
// tracked bodies' (BodyInkLayer), drawn every frame. Bound for the main pass, which reads one
// texel per pixel instead of laying the HUD out for every pixel every frame.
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
    // What is drawn over the static strokes before the layer is bound: the target, and whether
    // the strokes were drawn afresh this frame (which leaves green empty).
    using DrawOnTop = std::function<void(const ffgl::OffscreenTarget& target, bool redrawn)>;

    // In the main pass, once the main program's uniforms are set. `content` holds everything
    // the layer shows besides the main draw's size and picture part (`draw`): when any of it
    // changed, the static strokes are drawn again, their program's other uniforms set by
    // `sendUniforms`. Then `drawOnTop` runs and the layer is bound for the main program
    // ("hudLayerTex"); where no layer could be made, "hudLayerOn" is 0 and the main program
    // leaves it out.
    void Prepare(ffgl::ShaderProgram& main, const ffgl::ScreenQuad& quad, const FXBase::MainDraw& draw,
                 const std::string& content, const std::function<void(ffgl::ShaderProgram&)>& sendUniforms,
                 const DrawOnTop& drawOnTop = DrawOnTop());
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
