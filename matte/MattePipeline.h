// The matte's passes around the network: the picture (or a crop of it) scaled to the model's
// input, the whole picture averaged over each texel's footprint into the refinement's guide,
// the network's probability turned into a matte smoothed over time, and the guided filter's
// coefficients that the output pass evaluates against the full-size picture. The guide, matte
// and coefficients lie on a grid: the model's input size ("Near"), or a grid of the picture's
// aspect ("Whole Body", whose crops come and go in the model input). Every texture is upright,
// as the network's tensor textures are. Each pass leaves the GL state, viewport included, as it
// found it.
//
// The guided filter's box is separable: its sums along rows go to a float target of their own,
// which the coefficients' pass sums along columns, 2 * (2r + 1) taps a texel instead of (2r + 1)^2.
//
// What the models expect, from the selfie-segmentation graph published with them (its
// image-to-tensor step: output 256 x 256, or 256 wide x 144 high for the landscape model, aspect
// not kept, float range 0..1, zero border, top-left origin): the whole picture stretched to the
// input tensor, nothing cropped, each value one bilinear sample of the picture at the texel's
// centre (the runtime draws it with linear texture filtering and no mipmaps), RGB as floats in
// 0..1. The one output channel is already the probability (the model ends in a sigmoid) that
// the pixel shows a person, which the graph only resizes bilinearly to the picture, with no
// activation of its own.
#pragma once

#include "ffgl/gl/InternalProgram.h"
#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/PingPongPair.h"
#include "ffgl/gl/ScreenQuad.h"
#include "matte/MatteSettings.h"

#include <array>

namespace matte {

// A part of the picture: origin and size in fractions of it, rows from the bottom.
struct PictureRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

class MattePipeline {
public:
    MattePipeline();

    // Compiles the programs (GL context current); false after a compile error.
    bool Initialise();
    // Frees programs and targets; the next matte starts without history.
    void Release();

    // Targets for a model input of width x height, re-made when the size changes (which also
    // restarts the smoothing); false when they cannot be made. With a grid size, the guide and
    // the matte lie on that grid, else on the model's input size.
    bool EnsureSize(int width, int height) { return EnsureSize(width, height, width, height); }
    bool EnsureSize(int width, int height, int gridWidth, int gridHeight);

    // `part` of the picture (premultiplied, `inputWidth` x `inputHeight` texels of content
    // from the texture's first texel) into the model input.
    void DrawModelInput(const ffgl::ScreenQuad& quad, GLuint input, int inputWidth, int inputHeight,
                        const PictureRect& part = PictureRect());
    // The whole picture (`maxU` x `maxV` of the texture holds it) into the refinement's guide.
    void DrawGuide(const ffgl::ScreenQuad& quad, GLuint input, float maxU, float maxV, int inputWidth, int inputHeight);
    // A new matte from a probability texture (r channel, any size), smoothed with
    // the previous one at the settings' rates for a frame step in seconds.
    void DrawMatte(const ffgl::ScreenQuad& quad, GLuint probability, const MatteSettings& settings, float frameStep);
    // The guided filter's coefficients of the newest matte against the newest guide (r, g),
    // with the newest matte beside them (blue), which the output pass reads in one fetch.
    void DrawCoefficients(const ffgl::ScreenQuad& quad, const MatteSettings& settings);

    // The next matte is taken as it comes, without blending with the history.
    void Restart();

    GLuint ModelInput() const { return modelInput_.Texture(); }
    // The picture on the matte's grid.
    GLuint Guide() const { return guide_.Texture(); }
    int GridWidth() const { return guide_.Width(); }
    int GridHeight() const { return guide_.Height(); }
    // The newest matte (r), or 0 while none has been drawn since the last restart.
    GLuint Matte() const { return hasMatte_ ? mattes_.Newest().Texture() : 0; }
    GLuint Coefficients() const { return coefficients_.Texture(); }
    bool HasMatte() const { return hasMatte_; }

private:
    ffgl::InternalProgram modelInputProgram_{"matte/ModelInputPass.glsl"};
    // The guide's programs for 1 to kMaxGuideTaps taps per axis.
    static constexpr int kMaxGuideTaps = 4;
    std::array<ffgl::InternalProgram, kMaxGuideTaps> guidePrograms_;
    ffgl::InternalProgram smoothingProgram_{"matte/MatteSmoothingPass.glsl"};
    ffgl::InternalProgram rowSumsProgram_{"matte/GuidedRowSumsPass.glsl"};
    ffgl::InternalProgram coefficientsProgram_{"matte/GuidedCoefficientsPass.glsl"};
    ffgl::OffscreenTarget modelInput_;
    ffgl::OffscreenTarget guide_;
    ffgl::PingPongPair mattes_;
    ffgl::OffscreenTarget rowSums_;
    ffgl::OffscreenTarget coefficients_;
    bool hasMatte_ = false;
};

}  // namespace matte
