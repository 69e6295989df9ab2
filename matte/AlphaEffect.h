// NX7 Alpha: the input picture with a person matte in alpha, so an effect after it in the
// host's chain (NX7 FLIR's person scope) sees exactly the people. The network runs at its own
// input size every Update_Interval frames, on the whole picture ("Near") or also on a crop
// around each person found ("Whole Body", see WholeBody); between runs the last matte is
// refined against the new picture.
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

protected:
    uint32_t InitGpuPasses() override;
    uint32_t RenderFrame(const ffgl::ProcessOpenGLStruct& gl) override;
    void ReleaseGpuPasses() override;

private:
    float Value(const char* name, float fallback) const;

    PersonNetwork network_;
    MattePipeline pipeline_;
    WholeBody wholeBody_;
    Reach reach_ = Reach::WholeBody;
    ffgl::FrameStep frameStep_;
    int framesSinceRun_ = 0;
};

// The factory the plugin registers: a new AlphaEffect (no GL).
uint32_t CreateAlphaEffect(CFFGLPlugin** instance);

}  // namespace matte
