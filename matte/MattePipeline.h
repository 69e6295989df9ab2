// The matte's passes around the network: the picture (or a crop of it) scaled to the model's
// input, the network's probability turned into a matte smoothed over time, and the guided
// filter's coefficients that the output pass evaluates against the full-size picture. The
// matte and coefficients lie on a grid: the model's input size, where the model input is also
// the refinement's guide ("Near"), or a grid of the picture's aspect with a guide of its own
// ("Whole Body", whose crops come and go in the model input). Every texture is upright, as
// the network's tensor textures are. Each pass leaves the GL state, viewport included, as it
// found it.
//
// What the models expect, from the selfie-segmentation graph published with them: the whole
// picture stretched to the input tensor (256 x 256, or 256 wide x 144 high for the landscape
// model; no aspect kept, nothing cropped), RGB as floats in 0..1. The one output channel is
// already the probability (the model ends in a sigmoid) that the pixel shows a person, which
// the graph only resizes bilinearly to the picture, with no activation of its own.
#pragma once

#include "ffgl/gl/InternalProgram.h"
#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/PingPongPair.h"
#include "ffgl/gl/ScreenQuad.h"
#include "matte/MatteSettings.h"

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
    // restarts the smoothing); false when they cannot be made. With a grid size, the matte
    // lies on that grid with a guide of its own.
    bool EnsureSize(int width, int height);
    bool EnsureSize(int width, int height, int gridWidth, int gridHeight);

    // `part` of the picture (premultiplied, `maxU` x `maxV` of the texture holds it,
    // `inputWidth` x `inputHeight` texels of content) into the model input.
    void DrawModelInput(const ffgl::ScreenQuad& quad, GLuint input, float maxU, float maxV, int inputWidth,
                        int inputHeight, const PictureRect& part = PictureRect());
    // The whole picture into the grid's own guide (a grid set by EnsureSize only).
    void DrawGuide(const ffgl::ScreenQuad& quad, GLuint input, float maxU, float maxV, int inputWidth, int inputHeight);
    // A new matte from a probability texture (r channel, any size), smoothed with
    // the previous one at the settings' rates for a frame step in seconds.
    void DrawMatte(const ffgl::ScreenQuad& quad, GLuint probability, const MatteSettings& settings, float frameStep);
    // The guided filter's coefficients of the newest matte against the newest model input (r,
    // g), with the newest matte beside them (blue), which the output pass reads in one fetch.
    void DrawCoefficients(const ffgl::ScreenQuad& quad, const MatteSettings& settings);

    // The next matte is taken as it comes, without blending with the history.
    void Restart();

    GLuint ModelInput() const { return modelInput_.Texture(); }
    // The picture on the matte's grid.
    GLuint Guide() const { return Grid().Texture(); }
    int GridWidth() const { return Grid().Width(); }
    int GridHeight() const { return Grid().Height(); }
    // The newest matte (r), or 0 while none has been drawn since the last restart.
    GLuint Matte() const { return hasMatte_ ? mattes_.Newest().Texture() : 0; }
    GLuint Coefficients() const { return coefficients_.Texture(); }
    bool HasMatte() const { return hasMatte_; }

private:
    bool EnsureTargets(int width, int height, int gridWidth, int gridHeight, bool ownGuide);
    const ffgl::OffscreenTarget& Grid() const { return guide_.Exists() ? guide_ : modelInput_; }
    void DrawPicture(const ffgl::OffscreenTarget& target, const ffgl::ScreenQuad& quad, GLuint input, float maxU,
                     float maxV, int inputWidth, int inputHeight, const PictureRect& part);

    ffgl::InternalProgram modelInputProgram_{"matte/ModelInputPass.glsl"};
    ffgl::InternalProgram smoothingProgram_{"matte/MatteSmoothingPass.glsl"};
    ffgl::InternalProgram coefficientsProgram_{"matte/GuidedCoefficientsPass.glsl"};
    ffgl::OffscreenTarget modelInput_;
    ffgl::OffscreenTarget guide_;  // only on a grid of its own
    ffgl::PingPongPair mattes_;
    ffgl::OffscreenTarget coefficients_;
    bool hasMatte_ = false;
};

}  // namespace matte
