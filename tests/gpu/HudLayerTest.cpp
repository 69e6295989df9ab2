// The HUD's static layer is drawn again exactly when what it shows changes: an instance that
// keeps its layer draws every frame byte for byte like one that draws the layer afresh every
// frame, through changes of text size, texts, HUD opacity, frame size and render scale, and
// draws the layer only on those changes.
#include "ScopedEnvironment.h"
#include "ffgl/gl/GlewLoader.h"
#include "ffgl/qs/FrameClock.h"
#include "host/EglContext.h"
#include "host/HostTexture.h"
#include "host/OutputFramebuffer.h"
#include "host/render/DemoScene.h"
#include "plugin/IMAG_FLIR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr double kFrameSeconds = 1.0 / 30.0;

// The thermal effect; `fresh` makes every frame's layer content new, so the layer is drawn
// every frame.
class LayerFlir : public IMAG_FLIR {
public:
    explicit LayerFlir(bool fresh) : fresh_(fresh) {}

    void Set(const std::string& name, float value) { ASSERT_EQ(SetFloatParameter(Index(name), value), ffgl::kSuccess); }
    void SetText(const std::string& name, const char* text) {
        ASSERT_EQ(SetTextParameter(Index(name), text), ffgl::kSuccess);
    }

protected:
    std::string HudLayerContent() const override {
        return IMAG_FLIR::HudLayerContent() + (fresh_ ? std::to_string(++frames_) : std::string());
    }

private:
    uint32_t Index(const std::string& name) const {
        const auto& params = GetParams();
        return static_cast<uint32_t>(std::find(params.begin(), params.end(), FindParam(name)) - params.begin());
    }

    bool fresh_;
    mutable uint64_t frames_ = 0;
};

// The host's side of one frame size.
struct HostFrames {
    HostFrames(uint32_t w, uint32_t h) : width(w), height(h), scene(w, h), input(w, h), output(w, h) {}
    uint32_t width, height;
    render::DemoScene scene;
    host::HostTexture input;
    host::OutputFramebuffer output;
};

host::Picture Frame(LayerFlir& effect, HostFrames& host, double seconds) {
    host.input.Upload(host.scene.Frame(seconds));
    host.output.BindAndClear();
    effect.SetTime(seconds);
    ffgl::TextureRecord record = host.input.Record();
    ffgl::TextureRecord* inputs[1] = {&record};
    const ffgl::ProcessOpenGLStruct gl{1, inputs, host.output.Handle()};
    EXPECT_EQ(effect.ProcessOpenGL(gl), ffgl::kSuccess);
    glFinish();
    return host.output.Read();
}

TEST(HudLayer, KeptLayerDrawsLikeAFreshOneAndOnlyOnChanges) {
    ScopedEnvironment demoClock("FX_DEMO_CLOCK", "1");
    host::EglContext context;
    ASSERT_TRUE(ffgl::InitGlewOnce());
    ASSERT_TRUE(ffgl::DemoClockEnabled()) << "FX_DEMO_CLOCK was read before this test set it";
    HostFrames small(160, 90), large(200, 120);
    struct Step {
        const char* what;
        std::function<void(LayerFlir&)> change;
        bool layerChanges;
    };
    const Step steps[] = {
        {"first frame", [](LayerFlir&) {}, true},
        {"nothing changed", [](LayerFlir&) {}, false},
        {"Text_Size 2", [](LayerFlir& e) { e.Set("Text_Size", 2.0f); }, true},
        {"Contrast, not shown by the layer", [](LayerFlir& e) { e.Set("Contrast", 0.9f); }, false},
        {"HUD at half", [](LayerFlir& e) { e.Set("HUD", 0.5f); }, false},
        {"title text", [](LayerFlir& e) { e.SetText("Title", "COLD|SPOT"); }, true},
        {"HUD off", [](LayerFlir& e) { e.Set("HUD", 0.0f); }, false},
        {"HUD on again, Text_Size 1",
         [](LayerFlir& e) {
             e.Set("HUD", 1.0f);
             e.Set("Text_Size", 1.0f);
         },
         true},
        {"resized",
         [](LayerFlir& e) {
             e.Resize(ffgl::Viewport{0, 0, 200, 120});
         },
         true},
        {"nothing changed after the resize", [](LayerFlir&) {}, false},
        {"Render_Scale 50%: drawn at the scaled size", [](LayerFlir& e) { e.Set("Render_Scale", 3.0f); }, true},
        {"nothing changed at the scaled size", [](LayerFlir&) {}, false},
    };
    LayerFlir kept(false), fresh(true);
    for (LayerFlir* effect : {&kept, &fresh}) ASSERT_EQ(effect->InitGL(ffgl::Viewport{0, 0, 160, 90}), ffgl::kSuccess);
    HostFrames* host = &small;
    uint64_t expectedDraws = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        for (LayerFlir* effect : {&kept, &fresh}) step.change(*effect);
        if (std::string(step.what) == "resized") host = &large;
        const double seconds = 2.0 + double(i) * kFrameSeconds;
        const host::Picture a = Frame(kept, *host, seconds);
        const host::Picture b = Frame(fresh, *host, seconds);
        ASSERT_TRUE(a.rgba == b.rgba) << step.what;
        expectedDraws += step.layerChanges ? 1 : 0;
        EXPECT_EQ(kept.HudLayerOf().Draws(), expectedDraws) << step.what;
    }
    // The picture does show the layer: without the HUD the frame is another.
    kept.Set("HUD", 0.0f);
    const host::Picture withoutHud = Frame(kept, *host, 3.0);
    kept.Set("HUD", 1.0f);
    EXPECT_FALSE(withoutHud.rgba == Frame(kept, *host, 3.0).rgba);
    for (LayerFlir* effect : {&kept, &fresh}) effect->DeInitGL();
}

}  // namespace
