// The tracked bodies' ink: the coverage of their head brackets and temperatures, drawn every
// frame into the green channel of the HUD layer, but only over one small quad per body (the
// screen part its bracket and label can cover), so the main pass reads it with the static
// strokes in one texel instead of working through every body for every pixel.
#pragma once

#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/ScreenQuad.h"
#include "ffgl/gl/ShaderProgram.h"
#include "framework/FXBase.h"
#include "tracking/BlobUniforms.h"

#include <cstdint>
#include <functional>
#include <string>

class BodyInkLayer {
public:
    // Compiles the layer's program: the quads' own vertex stage and `fragmentSource`, the
    // look drawing the bodies alone into green. False leaves none.
    bool Build(const std::string& fragmentSource);
    // Draws the bodies of `blobs` into the green channel of `layer` (the program's other
    // uniforms set by `sendUniforms`), after clearing the quads of the bodies drawn the time
    // before unless `cleared` says the green channel is empty already.
    void Prepare(const ffgl::OffscreenTarget& layer, bool cleared, const ffgl::ScreenQuad& quad,
                 const FXBase::MainDraw& draw, const BlobUniforms& blobs,
                 const std::function<void(ffgl::ShaderProgram&)>& sendUniforms);
    // Program (GL context required); nothing is left drawn to clear.
    void Release();

    // Frames the bodies were drawn in since construction, for tests.
    uint64_t Draws() const { return draws_; }

private:
    void DrawQuads(const ffgl::OffscreenTarget& layer, const ffgl::ScreenQuad& quad, const BlobUniforms& blobs,
                   int count);

    ffgl::ShaderProgram program_;
    BlobUniforms drawn_;  // the bodies whose quads hold ink, count 0 for none
    uint64_t draws_ = 0;
};
