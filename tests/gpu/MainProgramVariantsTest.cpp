// The main program's variants leave out only what the parameters switch off: every frame the
// thermal effect draws with them equals, byte for byte, the frame of an instance that always
// draws with the full program, and once built the variant is the program that draws.
#include "ScopedEnvironment.h"
#include "SourceTree.h"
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
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 90;
constexpr double kFrameSeconds = 1.0 / 30.0;

using Settings = std::vector<std::pair<std::string, float>>;

// The thermal effect, noting which program drew each frame; `fullOnly` never asks for a variant.
class RecordingFlir : public IMAG_FLIR {
public:
    explicit RecordingFlir(bool fullOnly) : fullOnly_(fullOnly) {}

    void Set(const std::string& name, float value) {
        const auto& params = GetParams();
        const auto found = std::find(params.begin(), params.end(), FindParam(name));
        ASSERT_NE(found, params.end()) << name;
        SetFloatParameter(static_cast<uint32_t>(found - params.begin()), value);
    }
    void SetText(const std::string& name, const std::string& text) {
        const auto& params = GetParams();
        const auto found = std::find(params.begin(), params.end(), FindParam(name));
        ASSERT_NE(found, params.end()) << name;
        SetTextParameter(static_cast<uint32_t>(found - params.begin()), text.c_str());
    }
    GLuint FullProgram() { return MainProgram().Handle(); }  // outside a frame: the full program
    GLuint DrawnProgram() const { return drawn_; }

protected:
    std::string MainProgramVariant() const override {
        return fullOnly_ ? std::string() : IMAG_FLIR::MainProgramVariant();
    }
    void SetDrawUniforms() override {
        IMAG_FLIR::SetDrawUniforms();
        drawn_ = MainProgram().Handle();
    }

private:
    bool fullOnly_;
    GLuint drawn_ = 0;
};

class MainProgramVariants : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ffgl::InitGlewOnce());
        // Both instances must see the same effect time: the host's, not each one's wall clock.
        ASSERT_TRUE(ffgl::DemoClockEnabled()) << "FX_DEMO_CLOCK was read before this test set it";
    }

    // One frame of the demo scene at `seconds`; the GPU is finished afterwards, so the tracking
    // read-back of both instances arrives on the same frames.
    host::Picture Frame(RecordingFlir& effect, double seconds) {
        input_.Upload(scene_.Frame(seconds));
        output_.BindAndClear();
        effect.SetTime(seconds);
        ffgl::TextureRecord record = input_.Record();
        ffgl::TextureRecord* inputs[1] = {&record};
        const ffgl::ProcessOpenGLStruct gl{1, inputs, output_.Handle()};
        EXPECT_EQ(effect.ProcessOpenGL(gl), ffgl::kSuccess);
        glFinish();
        return output_.Read();
    }

    // Runs both instances side by side; `change` may alter the settings of both before each
    // frame, and `check` runs after each frame. Stops at the first frame that differs.
    void ExpectSameFrames(int frames, const std::function<void(int, RecordingFlir&)>& change,
                          const std::function<void(int, RecordingFlir&)>& check) {
        RecordingFlir withVariants(false), fullOnly(true);
        const ffgl::Viewport viewport{0, 0, kWidth, kHeight};
        ASSERT_EQ(withVariants.InitGL(viewport), ffgl::kSuccess);
        ASSERT_EQ(fullOnly.InitGL(viewport), ffgl::kSuccess);
        for (int i = 0; i < frames; ++i) {
            change(i, withVariants);
            change(i, fullOnly);
            const double seconds = 2.0 + i * kFrameSeconds;
            const host::Picture a = Frame(withVariants, seconds);
            const host::Picture b = Frame(fullOnly, seconds);
            ASSERT_TRUE(a.rgba == b.rgba) << "frame " << i;
            EXPECT_EQ(fullOnly.DrawnProgram(), fullOnly.FullProgram());
            check(i, withVariants);
        }
        withVariants.DeInitGL();
        fullOnly.DeInitGL();
    }

    ScopedEnvironment demoClock_{"FX_DEMO_CLOCK", "1"};
    host::EglContext context_;
    render::DemoScene scene_{kWidth, kHeight};
    host::HostTexture input_{kWidth, kHeight};
    host::OutputFramebuffer output_{kWidth, kHeight};
};

// Each setting held for two frames, in one pair of instances, so the variants also change
// over: by the second frame of a setting its variant is built and draws.
TEST_F(MainProgramVariants, EverySettingDrawsTheFullProgramsFrame) {
    const std::string logo = SourcePath("docs/logo-example.png");
    const struct {
        const char* name;
        Settings settings;
        std::string logo;  // the "Logo" file, none when empty
    } cases[] = {
        {"defaults", {}},
        {"HUD off", {{"HUD", 0.0f}}},
        {"Studio 3D on", {{"Studio_3D", 0.6f}}},
        {"volume on", {{"Volume_3D", 0.7f}, {"Mix", 0.8f}}},
        {"logo with text", {{"Logo_Place", 1.0f}}},
        {"logo off, no inertia", {{"Logo_Place", 0.0f}, {"Inertia", 0.0f}}},
        {"logo centred, luma key", {{"Logo_Place", 6.0f}, {"Mask_Source", 1.0f}}},
        {"blend with the input, no edge glow", {{"Mix", 0.5f}, {"Edge", 0.0f}}},
        {"logo loaded, top left", {}, logo},
        {"logo loaded, with text", {{"Logo_Place", 1.0f}}, logo},
    };
    const Settings defaults = {{"HUD", 1.0f},        {"Studio_3D", 0.0f}, {"Volume_3D", 0.0f},   {"Mix", 1.0f},
                               {"Logo_Place", 2.0f}, {"Inertia", 1.0f},   {"Mask_Source", 0.0f}, {"Edge", 0.5f}};
    constexpr int kFramesEach = 2;
    ExpectSameFrames(
        kFramesEach * static_cast<int>(std::size(cases)),
        [&](int i, RecordingFlir& effect) {
            if (i % kFramesEach != 0) return;
            for (const auto& [name, value] : defaults) effect.Set(name, value);
            for (const auto& [name, value] : cases[i / kFramesEach].settings) effect.Set(name, value);
            effect.SetText("Logo", cases[i / kFramesEach].logo);
        },
        [&](int i, RecordingFlir& effect) {
            if (i % kFramesEach == kFramesEach - 1 && ffgl::DriverCompilesInParallel()) {
                EXPECT_NE(effect.DrawnProgram(), effect.FullProgram()) << cases[i / kFramesEach].name;
            }
        });
}

// Switching features on and off from frame to frame: while a new variant is being built the
// full program draws, so no frame is ever drawn without a feature that is on.
TEST_F(MainProgramVariants, ParameterChangesNeverDropAFeature) {
    ExpectSameFrames(
        8,
        [](int i, RecordingFlir& effect) {
            effect.Set("Studio_3D", i % 3 == 1 ? 0.8f : 0.0f);
            effect.Set("HUD", i % 4 == 2 ? 0.0f : 1.0f);
            effect.Set("Volume_3D", i >= 5 ? 0.5f : 0.0f);
        },
        [](int, RecordingFlir&) {});
}

}  // namespace
