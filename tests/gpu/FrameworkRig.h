// Drives a small effect built on FXBase in-process on an EGL context, as a host would:
// GL initialisation, parameters, time and beat, frames from host-style input textures into a
// host framebuffer, and GL release. Every call is checked to leave the GL state as it was.
// The analysis fields can be read back as floats.
#pragma once

#include "framework/FXBase.h"
#include "host/HostTexture.h"
#include "host/OutputFramebuffer.h"
#include "host/Picture.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rig {

using Rgba = std::array<float, 4>;

// An effect that passes its working input through (or shows the per-frame values its Probe
// parameter selects) and records what its hooks saw.
class ProbeEffect : public FXBase {
public:
    // Values of the Probe parameter, as in the probe shader.
    enum Probe { kShowInput = 0, kShowBeatClock, kShowResolution, kShowMaxUV, kShowBrandUnits, kShowFields };

    // Offers debris through the debris system.
    ProbeEffect(int scopePreset, bool brand);

    // Hands the frame pipeline other debris passes (before their first use).
    void ReplaceDebris(std::unique_ptr<fx::DebrisPasses> debris) { UseDebris(std::move(debris)); }

    int fieldsReadyCalls = 0;
    std::array<GLint, 4> viewportAtFieldsReady{};
    // Hooks in the order they ran; SetBrandUniforms notes whether it got the bound program.
    std::vector<std::string> hookCalls;

protected:
    void FieldsReady() override;
    void SetBrandUniforms(GLuint program) override;
    void SetDrawUniforms() override { hookCalls.push_back("SetDrawUniforms"); }
    void AfterDraw() override { hookCalls.push_back("AfterDraw"); }
    void AfterBrandDraw() override { hookCalls.push_back("AfterBrandDraw"); }
};

// Texels of a float RGBA read-back, rows bottom first as GL stores them.
struct Field {
    int width = 0;
    int height = 0;
    std::vector<float> texels;

    Rgba At(int x, int y) const;
    // The texel nearest to uv.
    Rgba AtUV(float u, float v) const;
};

Field ReadTexture(GLuint texture);

// Makes the context every rig renders in current again (after a test used another one).
void MakeRigContextCurrent();

// Opaque (or translucent) uniform grey, premultiplied.
host::Picture Uniform(uint32_t w, uint32_t h, float grey, float alpha = 1.0f);

class Rig {
public:
    // An instance with the given viewport; scopePreset as for SetupEffect; brand switches the
    // brand flag on (with no brand layer behind it).
    Rig(uint32_t width, uint32_t height, int scopePreset = FXBase::kScopeFullFrame, bool brand = false);
    ~Rig();

    ProbeEffect& Effect() { return *effect_; }
    void Set(const std::string& name, float value);
    void SetTime(double seconds);
    void SetBarPhase(float phase);
    void Resize(uint32_t width, uint32_t height);
    // GL release followed by a new GL initialisation.
    void Reinitialise();
    void InitGL();
    void ReleaseGL();

    // One frame of the picture (input texture of the given hardware size, 0 = picture size);
    // returns the host framebuffer, rows top first.
    host::Picture Frame(const host::Picture& input, uint32_t hardwareWidth = 0, uint32_t hardwareHeight = 0);
    uint32_t LastFrameResult() const { return lastResult_; }

    Field MaskField() const { return ReadTexture(effect_->MaskFieldTexture()); }
    Field MotionField() const { return ReadTexture(effect_->MotionFieldTexture()); }
    Field PhysicsField() const { return ReadTexture(effect_->Gpu().fields.physics.Newest().Texture()); }
    Field SpringField() const { return ReadTexture(effect_->Gpu().fields.spring.Newest().Texture()); }
    // The newest edge-stabilised input (the working input when the stabilisation runs).
    Field StabilisedInput() const { return ReadTexture(effect_->Gpu().input.Stabilised().Newest().Texture()); }

    // Applies a host-side sampling filter to the input texture the next frame uses.
    void UseNearestInputFiltering() { nearestInput_ = true; }

private:
    void CheckedGlCall(const char* what, const std::function<void()>& call);

    uint32_t width_;
    uint32_t height_;
    std::unique_ptr<ProbeEffect> effect_;
    std::unique_ptr<host::HostTexture> input_;
    std::unique_ptr<host::OutputFramebuffer> output_;
    uint32_t lastResult_ = ffgl::kSuccess;
    bool nearestInput_ = false;
};

}  // namespace rig
