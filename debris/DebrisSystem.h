// The debris particle system an effect hands the frame pipeline: up to 96 pieces break off
// where bodies move fast at their outline, fly with the body's momentum, fall, tumble, bounce
// off the body, the floor and the frame's sides and fade, each drawn in its material's shape
// from the patch of the picture it was cut from, in front of the picture or behind it.
// Everything lives on the GPU; nothing is read back.
#pragma once

#include "debris/DebrisAtlasPass.h"
#include "debris/DebrisBinPass.h"
#include "debris/DebrisRenderPass.h"
#include "debris/DebrisSimulationPass.h"
#include "debris/DebrisState.h"
#include "framework/DebrisPasses.h"

#include <cstdint>

namespace debris {

class DebrisSystem : public fx::DebrisPasses {
public:
    // Compiles the programs on first need, the material's own included (a failure is
    // latched until Release), creates the state with every piece dead when it does not exist
    // (a new size keeps it) and the bins for the picture's size.
    bool Prepare(fx::GridSize size, int material) override;
    // Simulation, atlas capture and bins into the next side, flip, then the composed picture.
    void Run(const ffgl::ScreenQuad& quad, const fx::DebrisFrame& frame) override;
    void Release() override;

    // For tests: the state the last frame wrote, the bins drawn from it, the render pass, the
    // particle clock and the size prepared.
    const DebrisState& State() const { return state_; }
    const DebrisBinPass& Bins() const { return bins_; }
    DebrisRenderPass& Render() { return render_; }
    float ParticleClock() const { return static_cast<float>(ptime_); }
    fx::GridSize PreparedSize() const { return size_; }
    bool CompileFailed() const { return compileFailed_; }

private:
    bool EnsurePrograms(int material);
    void ReleasePrograms();

    DebrisSimulationPass simulation_;
    DebrisAtlasPass atlas_;
    DebrisBinPass bins_;
    DebrisRenderPass render_;
    DebrisState state_;
    fx::GridSize size_;
    bool compileFailed_ = false;
    uint32_t frameCount_ = 0;
    double ptime_ = 0.0;  // the particle clock, seconds modulo 4096
};

}  // namespace debris
