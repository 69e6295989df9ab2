// NX7 Alpha: the input picture with a person matte in alpha, so an effect after it in the
// host's chain (NX7 FLIR's person scope) sees exactly the people. The network runs at its own
// input size every Update_Interval frames, on the whole picture ("Near") or also on a crop
// around each person found ("Whole Body", see WholeBody); between runs the last matte is
// refined against the new picture. Its programs are built in the background of the frames;
// until the network is ready nobody is matted (see RenderFrame).
#pragma once

#include "ffgl/gl/FrameStep.h"
#include "ffgl/qs/Effect.h"
#include "matte/MattePipeline.h"
#include "matte/MatteSettings.h"
#include "matte/PersonNetwork.h"
#include "matte/WholeBody.h"

namespace matte {

class AlphaEffect : public ffglqs::Effect {
public:
    AlphaEffect();

    // The host's parameter values, made sound.
    MatteSettings Settings() const;
    // Whether the network is built and makes the matte (false while it is built in the
    // background of the first frames).
    bool IsMatting() const { return network_.IsReady(); }

protected:
    uint32_t InitGpuPasses() override;
    uint32_t RenderFrame(const ffgl::ProcessOpenGLStruct& gl) override;
    void ReleaseGpuPasses() override;

private:
    float Value(const char* name, float fallback) const;
    // The output pass: the matte of the coefficients, or with hasMatte false nobody matted.
    uint32_t DrawOutput(const ffgl::TextureRecord& input, float maxU, float maxV, const MatteSettings& settings,
                        bool hasMatte);

    PersonNetwork network_;
    MattePipeline pipeline_;
    WholeBody wholeBody_;
    Reach reach_ = Reach::WholeBody;
    ffgl::FrameStep frameStep_;
    int framesSinceRun_ = 0;
    bool firstFrame_ = true;  // the first frame since the GL set-up
};

// The factory the plugin registers: a new AlphaEffect (no GL).
uint32_t CreateAlphaEffect(CFFGLPlugin** instance);

}  // namespace matte
