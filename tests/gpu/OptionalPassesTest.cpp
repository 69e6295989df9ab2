// The optional history, pre-pass and memory passes on real frames, through a small effect on
// the framework that asks for all three (three echoes 0.1 s apart at half the viewport, a
// pre-pass at half the render size, a memory at half the viewport with two passes a frame),
// loaded by the headless host like any plugin. Its Show option puts what each pass produced
// into the picture.
#include "LiveGlObjects.h"
#include "PassesEffect.h"
#include "ffgl/CFFGLPlugin.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using Rgba = std::array<int, 4>;

Rgba PixelAt(const host::Picture& picture, uint32_t x, uint32_t y) {
    const uint8_t* p = picture.At(x, y);
    return {p[0], p[1], p[2], p[3]};
}

Rgba Centre(const host::Picture& picture) { return PixelAt(picture, picture.width / 2, picture.height / 2); }

// A size as the effect shows it: (width mod 256, width div 256, height mod 256, height div 256).
Rgba SizeBytes(int width, int height) { return {width % 256, width / 256, height % 256, height / 256}; }

uint8_t GreyOfFrame(int frame) { return static_cast<uint8_t>(20 + 10 * frame); }

class OptionalPasses : public ::testing::Test {
protected:
    void SetUp() override { PassesContext(); }

    // Frames first..last of the grey sequence; returns the last output.
    host::Picture Frames(PassesEffect& effect, int first, int last) {
        host::Picture output;
        for (int frame = first; frame <= last; ++frame) output = effect.Frame(GreyOfFrame(frame));
        return output;
    }

    host::LoadedPlugin plugin_{NX7_PASSES_EFFECT_PATH};
};

// Frames 0.03 s apart with a 0.1 s interval: the first frame fills every echo, then every
// fourth frame is captured. Three echoes: echoTex3 repeats the oldest.
TEST_F(OptionalPasses, EchoesHoldTheFramesCapturedAtTheIntervalNewestFirst) {
    PassesEffect effect(plugin_, 64, 16);
    effect.Show("Echoes");
    EXPECT_EQ(Centre(Frames(effect, 0, 0)), (Rgba{20, 20, 20, 20})) << "a fresh start fills every echo";
    EXPECT_EQ(Centre(Frames(effect, 1, 9)), (Rgba{100, 60, 20, 20})) << "captures at frames 4 and 8";
    EXPECT_EQ(Centre(Frames(effect, 10, 12)), (Rgba{140, 100, 60, 60})) << "frame 12 replaces the oldest";

    effect.Show("Echo Info");
    effect.Repeat();  // the same moment again
    const Rgba info = Centre(effect.Frame(GreyOfFrame(12)));
    EXPECT_EQ(info[0], 3) << "echoCount";
    EXPECT_NEAR(info[1], 0.0, 0.6) << "the newest echo is this frame's";
    EXPECT_NEAR(info[2] / 255.0, 0.12, 1.0 / 255.0) << "age of the second echo";
    EXPECT_NEAR(info[3] / 255.0, 0.24, 1.0 / 255.0) << "age of the third echo";

    // Host time jumping back by 5 s refills every echo with the current picture; so does a
    // pause of more than 1.5 s.
    effect.Show("Echoes");
    effect.SetTime(effect.Time() - 5.0);
    EXPECT_EQ(Centre(Frames(effect, 13, 13)), (Rgba{150, 150, 150, 150}));
    effect.SetTime(effect.Time() + 1.6);
    EXPECT_EQ(Centre(Frames(effect, 14, 14)), (Rgba{160, 160, 160, 160}));
}

// A 1080-high output gets a 1280 x 720 pre-pass, not 960 x 540; the main pass reads that
// smaller drawing: each output pixel shows the pre texel under it.
TEST_F(OptionalPasses, MainPassReadsItsOwnSmallerPreDrawing) {
    PassesEffect effect(plugin_, 1920, 1080);
    effect.Show("Pre Size");
    EXPECT_EQ(Centre(effect.Frame(90)), SizeBytes(1280, 720));
    effect.Show("Pre");
    const host::Picture output = effect.Frame(90);
    int checked = 0;
    // Pixel centres that fall on a pre texel boundary are avoided (x and y not 1 mod 3).
    for (uint32_t y = 0; y < 1080; y += 96) {
        for (uint32_t x = 2; x < 1920; x += 90) {
            const int column = static_cast<int>((x + 0.5) * 1280.0 / 1920.0);
            const int row = static_cast<int>((1080 - y - 0.5) * 720.0 / 1080.0);  // output rows run top first
            EXPECT_EQ(PixelAt(output, x, y), (Rgba{column % 256, row % 256, 1080 % 256, 90})) << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);

    // Outputs of 720 pixels or less get a full-size pre-pass.
    PassesEffect small(plugin_, 64, 16);
    small.Show("Pre Size");
    EXPECT_EQ(Centre(small.Frame(90)), SizeBytes(64, 16));
}

// Two memory passes a frame, each adding one to what the state held: the count read back is
// the sum of every pass since the last restart.
TEST_F(OptionalPasses, MemoryReadsInEachPassWhatThePassBeforeWrote) {
    PassesEffect effect(plugin_, 64, 16);
    effect.Show("State Size");
    EXPECT_EQ(Centre(effect.Frame(50)), SizeBytes(32, 8));
    effect.Show("State");
    Rgba state{};
    for (int frame = 2; frame <= 6; ++frame) {
        state = Centre(effect.Frame(GreyOfFrame(frame)));
        EXPECT_EQ(state[0], 2 * frame) << "frame " << frame;
    }
    EXPECT_EQ(state[1], 1) << "the last pass of the frame wrote it";
    EXPECT_EQ(state[2], GreyOfFrame(6)) << "this frame's picture";
    EXPECT_NEAR(state[3] / 255.0, 0.03 * 15.0, 1.0 / 255.0) << "stateDt is the host time step";

    // Host time going back restarts the memory: cleared, and a step of 1/60 s. (Host times
    // below zero, as here from now on, are ordinary times.)
    effect.SetTime(effect.Time() - 5.0);
    state = Centre(effect.Frame(GreyOfFrame(7)));
    EXPECT_EQ(state[0], 2);
    EXPECT_NEAR(state[3] / 255.0, 15.0 / 60.0, 1.0 / 255.0);
    // So does a pause of more than a second, and a host that stops its clock gives 1/240 s.
    effect.SetTime(effect.Time() + 1.2);
    EXPECT_EQ(Centre(effect.Frame(GreyOfFrame(8)))[0], 2);
    effect.Repeat();
    state = Centre(effect.Frame(GreyOfFrame(9)));
    EXPECT_EQ(state[0], 4);
    EXPECT_NEAR(state[3] / 255.0, 15.0 / 240.0, 1.0 / 255.0);
}

// Frames through every pass, shown in turn.
std::vector<host::Picture> Session(PassesEffect& effect) {
    const char* shows[] = {"Echoes", "Echo Info", "Pre", "Pre Size", "State", "Input"};
    std::vector<host::Picture> outputs;
    effect.SetTime(1.0);
    for (int frame = 0; frame < 12; ++frame) {
        effect.Show(shows[frame % 6]);
        outputs.push_back(effect.Frame(GreyOfFrame(frame)));
    }
    return outputs;
}

TEST_F(OptionalPasses, GlReleaseLeavesNothingAndANewInitialisationRendersTheSameFrames) {
    const std::vector<int> before = LiveGlObjects();
    {
        PassesEffect effect(plugin_, 64, 16);
        effect.Instance().SetOption("Render_Scale", "75%");
        const std::vector<host::Picture> first = Session(effect);

        auto* plugin = static_cast<CFFGLPlugin*>(effect.Instance().Handle());
        ASSERT_EQ(plugin->DeInitGL(), ffgl::kSuccess);
        ASSERT_EQ(plugin->InitGL(ffgl::Viewport{0, 0, 64, 16}), ffgl::kSuccess);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const std::vector<host::Picture> second = Session(effect);

        ASSERT_EQ(first.size(), second.size());
        for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i].rgba == second[i].rgba) << "frame " << i;
        EXPECT_FALSE(first[4].rgba == first[10].rgba) << "the memory moved on, so the comparison says something";
    }  // GL release
    EXPECT_EQ(LiveGlObjects(), before) << "textures, framebuffers, programs, shaders, buffers, vertex arrays, queries";
}

}  // namespace
