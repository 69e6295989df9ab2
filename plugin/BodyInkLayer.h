// The tracked bodies' layer: the coverage of their head brackets and temperatures, drawn
// every frame into a float target of its own, but only over one small quad per body (the
// screen part its bracket and label can cover), and bound for the main pass, which reads one
// texel per pixel instead of working through every body for every pixel.
#pragma once

#include "ffgl/gl/ScreenQuad.h"
#include "plugin/InkLayer.h"
#include "tracking/BlobUniforms.h"

#include <cstdint>
#include <functional>
#include <string>

class BodyInkLayer {
public:
    BodyInkLayer();

    // Compiles the layer's program: the quads' own vertex stage and `fragmentSource`, the
    // look drawing the bodies alone. False leaves none.
    bool Build(const std::string& fragmentSource);
    // In the main pass, once the main program's uniforms are set: draws the bodies of `blobs`
    // (the program's other uniforms set by `sendUniforms`) and binds the layer for the main
    // program ("bodyInkTex"). Without a body to draw or a layer, "bodyInkOn" is 0.
    void Prepare(ffgl::ShaderProgram& main, const ffgl::ScreenQuad& quad, const FXBase::MainDraw& draw,
                 const BlobUniforms& blobs, const std::function<void(ffgl::ShaderProgram&)>& sendUniforms);
    void AfterDraw() { layer_.AfterDraw(); }
    void Release() { layer_.Release(); }

    // Frames the layer was drawn in since construction, for tests.
    uint64_t Draws() const { return draws_; }

private:
    InkLayer layer_;
    uint64_t draws_ = 0;
};
