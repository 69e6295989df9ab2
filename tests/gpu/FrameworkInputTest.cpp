// The input edge stabilisation on real frames: the alpha of the working input filtered over
// time, read back from the stabilised input and from the host framebuffer (the probe effect
// shows its working input), and the motion reveal trail drawn on the same targets.
#include "FrameworkRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kByte = 1.0f / 255.0f;

float Quantised(float v) { return std::round(v * 255.0f) / 255.0f; }

// Alpha of the working input, from the stabilised target (NaN when there is none) and as
// the host received it.
struct Alphas {
    float stabilised;
    float output;
};

class EdgeStabilisation : public testing::Test {
protected:
    // Scope "Person", mask from alpha; the host sends no time, so every frame step is 1/60.
    EdgeStabilisation() : rig_(32, 16, 0) {}

    Alphas Frame(float alpha, float grey = 0.5f) {
        const host::Picture output = rig_.Frame(rig::Uniform(32, 16, grey, alpha));
        const bool stabilised = rig_.Effect().Gpu().input.Stabilised().Exists();
        return {stabilised ? rig_.StabilisedInput().AtUV(0.5f, 0.5f)[3] : NAN, output.At(16, 8)[3] / 255.0f};
    }

    rig::Rig rig_;
};

TEST_F(EdgeStabilisation, AlphaFollowsAtTheSmoothingRateAndTakesLargeChangesAtOnce) {
    // Two frames after a restart pass the input through, however much it changed.
    EXPECT_NEAR(Frame(0.1f).stabilised, Quantised(0.1f), 0.5f * kByte);
    Alphas a = Frame(0.5f);
    EXPECT_NEAR(a.stabilised, Quantised(0.5f), 0.5f * kByte) << "second restart frame";
    EXPECT_NEAR(a.output, a.stabilised, 0.5f * kByte) << "the stabilised input is the working input";

    // Edge_Smooth 0.8 at 60 fps: a change of 0.1 moves 28 % of the way.
    float previous = a.stabilised;
    a = Frame(0.6f);
    EXPECT_NEAR(a.stabilised, previous + 0.28f * (Quantised(0.6f) - previous), 1.0f * kByte);
    EXPECT_NEAR(a.output, a.stabilised, 0.5f * kByte);
    previous = a.stabilised;
    EXPECT_NEAR(Frame(0.6f).stabilised, previous + 0.28f * (Quantised(0.6f) - previous), 1.0f * kByte);

    // A change of 0.45 or more is taken at once.
    EXPECT_NEAR(Frame(1.0f).stabilised, 1.0f, 0.5f * kByte);
    EXPECT_NEAR(Frame(0.5f).stabilised, Quantised(0.5f), 0.5f * kByte);
}

TEST_F(EdgeStabilisation, VanishingPixelKeepsItsColourWhileItFades) {
    Frame(0.1f, 0.8f);
    const float previous = Frame(0.1f, 0.8f).stabilised;
    const host::Picture output = rig_.Frame(rig::Uniform(32, 16, 0.8f, 0.0f));
    const rig::Rgba t = rig_.StabilisedInput().AtUV(0.5f, 0.5f);
    EXPECT_NEAR(t[3], 0.72f * previous, 1.0f * kByte) << "alpha fades at the smoothing rate";
    EXPECT_NEAR(t[0], 0.8f * t[3], 1.5f * kByte) << "the previous colour, premultiplied by the faded alpha";
    EXPECT_NEAR(output.At(16, 8)[0] / 255.0f, t[0], 0.5f * kByte);
}

// A checkerboard of single pixels: kept pixel for pixel at full scale, where the input is
// fetched texel by texel; sampled between its pixels at "50%", where the pair is half the size.
TEST_F(EdgeStabilisation, FullScaleKeepsEveryPixelAndHalfScaleSamplesBetweenThem) {
    host::Picture checker(32, 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            uint8_t* p = checker.At(x, y);
            p[0] = p[1] = p[2] = (x + y) % 2 ? 204 : 51;
            p[3] = 255;
        }
    rig_.Frame(checker);
    const rig::Field full = rig_.StabilisedInput();
    ASSERT_EQ(full.width, 32);
    for (int y = 0; y < 16; ++y)  // the field's rows run bottom first, the picture's top first
        for (int x = 0; x < 32; ++x)
            ASSERT_NEAR(full.At(x, y)[0], (x + 15 - y) % 2 ? 0.8f : 0.2f, 0.5f * kByte) << x << "," << y;

    rig_.Set("Render_Scale", 3.0f);  // "50%"
    rig_.Frame(checker);
    const rig::Field half = rig_.StabilisedInput();
    ASSERT_EQ(half.width, 16);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_NEAR(half.At(x, y)[0], 0.5f, 1.0f * kByte) << x << "," << y;
}

TEST_F(EdgeStabilisation, NothingRunsUnderFullFrameOrWithoutSmoothing) {
    struct Case {
        const char* what;
        float scope;
        float edgeSmooth;
    };
    const Case cases[] = {{"Full Frame", 0.0f, 0.8f}, {"Edge_Smooth 0", 1.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig_.Set("Scope", c.scope);
        rig_.Set("Edge_Smooth", c.edgeSmooth);
        for (float alpha : {0.5f, 0.5f, 0.6f, 0.3f})
            EXPECT_NEAR(Frame(alpha).output, Quantised(alpha), 0.5f * kByte) << "the host's input as it is";
        EXPECT_FALSE(rig_.Effect().Gpu().input.Stabilised().Element(0).Exists()) << "no stabilised targets were made";
    }
    // Back to "Person" with smoothing: the history restarts, two frames unblended.
    rig_.Set("Scope", 1.0f);
    rig_.Set("Edge_Smooth", 0.8f);
    EXPECT_NEAR(Frame(0.6f).stabilised, Quantised(0.6f), 0.5f * kByte);
    EXPECT_NEAR(Frame(0.3f).stabilised, Quantised(0.3f), 0.5f * kByte);
    EXPECT_GT(Frame(0.4f).stabilised, Quantised(0.3f) + kByte) << "blending again";
}

// A bright square that jumps once over a dark picture, with the framework's own motion
// reveal on: the trail marks the pixels that changed and fades afterwards.
TEST(MotionReveal, TrailMarksWhatChangedAndFades) {
    rig::Rig r(48, 24, 0);
    r.Set("Motion_Mode", 1.0f);
    r.Set("Motion_Sens", 0.6f);
    const auto square = [](uint32_t left) {
        host::Picture picture = rig::Uniform(48, 24, 0.1f);
        for (uint32_t y = 8; y < 16; ++y)
            for (uint32_t x = left; x < left + 8; ++x)
                picture.At(x, y)[0] = picture.At(x, y)[1] = picture.At(x, y)[2] = 230;
        return picture;
    };
    for (int i = 0; i < 3; ++i) r.Frame(square(4));
    r.Frame(square(30));
    const ffgl::OffscreenTarget& reveal = r.Effect().Gpu().input.RevealField();
    ASSERT_TRUE(reveal.Exists());
    const rig::Field jumped = rig::ReadTexture(reveal.Texture());
    EXPECT_NEAR(jumped.At(33, 12)[0], 1.0f, kByte) << "where the square arrived";
    EXPECT_NEAR(jumped.At(7, 12)[0], 1.0f, kByte) << "where it left";
    EXPECT_NEAR(jumped.At(20, 12)[0], 0.0f, kByte) << "unchanged in between";
    for (int i = 0; i < 10; ++i) r.Frame(square(30));
    const rig::Field later = rig::ReadTexture(r.Effect().Gpu().input.RevealField().Texture());
    EXPECT_NEAR(later.At(33, 12)[1], 0.0f, kByte) << "no raw motion in a still picture";
    EXPECT_GT(later.At(33, 12)[0], 0.05f);
    EXPECT_LT(later.At(33, 12)[0], 0.9f) << "the trail fades";
}

}  // namespace
