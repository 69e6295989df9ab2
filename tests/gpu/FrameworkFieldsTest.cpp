// The mask and motion fields on real frames: mask sources, blurs, temporal smoothing and the
// motion trail, read back from the instance's field textures. (Physics, edge stabilisation
// and the pipeline around them have their own test files.)
#include "FrameworkRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using rig::Rgba;

constexpr float kHalfFloatTolerance = 2e-3f;
constexpr double kFrame60 = 1.0 / 60.0;

float Byte(float v) { return std::round(v * 255.0f) / 255.0f; }

// Picture whose columns are split into bands: {grey, alpha} per band, premultiplied.
host::Picture Bands(uint32_t w, uint32_t h, const std::vector<std::pair<float, float>>& bands) {
    host::Picture picture(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const auto& [grey, alpha] = bands[x * bands.size() / w];
            uint8_t* p = picture.At(x, y);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(std::lround(grey * alpha * 255.0f));
            p[3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
        }
    }
    return picture;
}

TEST(MaskField, FullFrameIsOneEverywhereIncludingBorders) {
    rig::Rig r(160, 60);  // Scope defaults to "Full Frame"
    r.Frame(Bands(160, 60, {{0.5f, 0.0f}, {0.7f, 1.0f}}));
    const rig::Field field = r.MaskField();
    ASSERT_EQ(field.width, 480);
    ASSERT_EQ(field.height, 180);
    float lowest = 1.0f;
    for (int y = 0; y < field.height; ++y)
        for (int x = 0; x < field.width; ++x)
            for (int c = 0; c < 3; ++c) lowest = std::min(lowest, field.At(x, y)[c]);
    EXPECT_NEAR(lowest, 1.0f, kHalfFloatTolerance);
}

TEST(MaskField, LumaKeyAndAlphaSources) {
    rig::Rig r(160, 60);
    r.Set("Scope", 1.0f);
    r.Set("Edge_Smooth", 0.0f);  // the mask reads the host texture itself
    struct Case {
        const char* what;
        float maskSource;
        std::pair<float, float> band;  // grey, alpha
        float expectedMask;
        float expectedLuma;  // alpha-weighted
    };
    const Case cases[] = {
        {"luma key, dark", 1.0f, {0.08f, 1.0f}, 0.0f, Byte(0.08f)},
        {"luma key, bright", 1.0f, {0.16f, 1.0f}, 1.0f, Byte(0.16f)},
        {"luma key, transparent", 1.0f, {0.9f, 0.0f}, 0.0f, 0.0f},
        {"alpha, half", 0.0f, {0.6f, 0.5f}, Byte(0.5f), Byte(0.3f)},
        {"alpha, transparent", 0.0f, {0.9f, 0.0f}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.Set("Mask_Source", c.maskSource);
        for (int frame = 0; frame < 2; ++frame)  // let the field history take the new state
            r.Frame(Bands(160, 60, {c.band}));
        const rig::Field field = r.MaskField();
        for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {0.5f, 0.5f}, {0.999f, 0.999f}}) {
            const Rgba t = field.AtUV(u, v);
            EXPECT_NEAR(t[0], c.expectedMask, 0.01f) << u << "," << v;
            EXPECT_NEAR(t[1], c.expectedMask, 0.01f);
            EXPECT_NEAR(t[2], c.expectedMask, 0.01f);
            EXPECT_NEAR(t[3], c.expectedLuma, 0.01f);
        }
    }
    // A luma-key threshold between the two bands sits on the smoothstep's midpoint.
    r.Set("Mask_Source", 1.0f);
    r.Set("Luma_Key", Byte(0.16f));
    r.Frame(Bands(160, 60, {{0.16f, 1.0f}}));
    r.Frame(Bands(160, 60, {{0.16f, 1.0f}}));
    EXPECT_NEAR(r.MaskField().AtUV(0.5f, 0.5f)[0], 0.5f, 0.01f);
}

// One opaque input pixel per field texel, sampled without filtering, so the mask is a single
// on-texel and the blurred channels show the kernels themselves.
TEST(MaskField, BlursAreSeparableGaussians) {
    rig::Rig r(480, 60);
    r.Set("Scope", 1.0f);
    r.Set("Mask_Source", 0.0f);
    r.Set("Edge_Smooth", 0.0f);
    r.UseNearestInputFiltering();
    host::Picture picture(480, 60);
    const int cx = 240, cy = 30;
    uint8_t* p = picture.At(cx, 60 - 1 - cy);  // picture rows are top first
    p[0] = p[1] = p[2] = p[3] = 255;
    r.Frame(picture);
    const rig::Field field = r.MaskField();
    ASSERT_EQ(field.height, 60);

    const auto kernel = [](int i, int half, double denominator, int stride) {
        if (i % stride != 0 || std::abs(i / stride) > half) return 0.0;
        double sum = 0.0;
        for (int k = -half; k <= half; ++k) sum += std::exp(-k * k / denominator);
        const int k = i / stride;
        return std::exp(-k * k / denominator) / sum;
    };
    const auto small = [&](int i) { return kernel(i, 4, 8.0, 1); };
    const auto large = [&](int i) { return kernel(i, 7, 32.0, 3); };

    EXPECT_NEAR(field.At(cx, cy)[0], 1.0f, kHalfFloatTolerance);
    EXPECT_NEAR(field.At(cx + 1, cy)[0], 0.0f, kHalfFloatTolerance);
    const int offsets[][2] = {{0, 0}, {1, 0}, {0, 2},  {3, 1}, {-4, -4}, {5, 0},
                              {0, 3}, {3, 3}, {-6, 9}, {2, 0}, {21, 0},  {24, 0}};
    for (const auto& o : offsets) {
        const Rgba t = field.At(cx + o[0], cy + o[1]);
        EXPECT_NEAR(t[1], small(o[0]) * small(o[1]), 1e-3) << "small blur at " << o[0] << "," << o[1];
        EXPECT_NEAR(t[2], large(o[0]) * large(o[1]), 1e-3) << "large blur at " << o[0] << "," << o[1];
    }
}

// Scope "Full Frame" keeps r at 1, so the a channel (luma) shows the temporal smoothing.
TEST(MaskField, SmoothingFollowsRateTakesJumpsAndRestartsUnblended) {
    rig::Rig r(160, 60);
    double time = 1.0;
    const auto lumaAfterFrame = [&](float grey) {
        time += kFrame60;
        r.SetTime(time);
        r.Frame(rig::Uniform(160, 60, grey));
        return r.MaskField().AtUV(0.5f, 0.5f)[3];
    };
    EXPECT_NEAR(lumaAfterFrame(0.30f), Byte(0.30f), kHalfFloatTolerance);
    EXPECT_NEAR(lumaAfterFrame(0.32f), Byte(0.32f), kHalfFloatTolerance) << "second restart frame is unblended";
    const float previous = Byte(0.32f);
    EXPECT_NEAR(lumaAfterFrame(0.34f), previous + 0.28f * (Byte(0.34f) - previous), kHalfFloatTolerance)
        << "small changes follow at amin = 0.28";
    EXPECT_NEAR(lumaAfterFrame(0.90f), Byte(0.90f), kHalfFloatTolerance) << "a jump above 0.35 is taken at once";
    r.Set("Edge_Smooth", 0.0f);
    EXPECT_NEAR(lumaAfterFrame(0.88f), Byte(0.88f), kHalfFloatTolerance) << "no smoothing at Edge_Smooth 0";
    r.Set("Edge_Smooth", 0.8f);

    // A resize re-creates the field targets: two unblended frames, and the frame step starts
    // again at 1/60 whatever the host time did.
    r.Resize(150, 60);
    time += 0.05;
    EXPECT_NEAR(lumaAfterFrame(0.30f), Byte(0.30f), kHalfFloatTolerance);
    EXPECT_EQ(r.MaskField().height, 192);
    EXPECT_FLOAT_EQ(r.Effect().Gpu().frameStep.Seconds(), 1.0f / 60.0f);
    EXPECT_NEAR(lumaAfterFrame(0.32f), Byte(0.32f), kHalfFloatTolerance);
    EXPECT_NEAR(lumaAfterFrame(0.34f), previous + 0.28f * (Byte(0.34f) - previous), kHalfFloatTolerance);
}

// Trail left by one change of the whole picture, after `seconds` of a static picture.
float TrailAfter(double fps, double seconds) {
    rig::Rig r(160, 16);  // a low viewport keeps the field grid small
    r.Set("Motion_Decay", 0.9f);
    double time = 1.0;
    const auto frame = [&](float grey) {
        time += 1.0 / fps;
        r.SetTime(time);
        r.Frame(rig::Uniform(160, 16, grey));
    };
    frame(0.2f);
    frame(0.2f);
    frame(0.8f);
    EXPECT_NEAR(r.MotionField().AtUV(0.5f, 0.5f)[0], 1.0f, kHalfFloatTolerance) << "the change is full motion";
    const int frames = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < frames; ++i) frame(0.8f);
    const rig::Field field = r.MotionField();
    EXPECT_NEAR(field.AtUV(0.5f, 0.5f)[1], 0.0f, kHalfFloatTolerance) << "a static picture has no raw motion";
    return field.AtUV(0.5f, 0.5f)[0];
}

// 0.2 s is a whole number of frames at both rates (6 and 12), so both runs cover the same time.
TEST(MotionField, TrailDecaysAtTheSameRatePerSecondAt30And60Fps) {
    const float at60 = TrailAfter(60.0, 0.2);
    const float at30 = TrailAfter(30.0, 0.2);
    EXPECT_NEAR(at60, std::pow(0.9f, 12.0f), 0.005f);
    EXPECT_NEAR(at30, at60, 0.005f);
}

TEST(MotionField, ThresholdFollowsSensitivity) {
    rig::Rig r(160, 16);
    struct Case {
        float sens;
        int byteChange;
        float expectedRaw;
    };
    // sens 0: registers above 0.14, full at 0.37; sens 1: above 0.012, full at 0.05.
    const Case cases[] = {{0.0f, 26, 0.0f}, {0.0f, 102, 1.0f}, {1.0f, 2, 0.0f}, {1.0f, 15, 1.0f}, {1.0f, 0, 0.0f}};
    const float base = 100.0f / 255.0f;
    r.Frame(rig::Uniform(160, 16, base));
    r.Frame(rig::Uniform(160, 16, base));
    for (const Case& c : cases) {
        r.Set("Motion_Sens", c.sens);
        r.Frame(rig::Uniform(160, 16, base));
        r.Frame(rig::Uniform(160, 16, base + c.byteChange / 255.0f));
        EXPECT_NEAR(r.MotionField().AtUV(0.5f, 0.5f)[1], c.expectedRaw, kHalfFloatTolerance)
            << "sens " << c.sens << ", change " << c.byteChange << "/255";
    }
    // Halfway up the ramp at sens 1: (0.031 - 0.012) / (0.05 - 0.012) = 0.5.
    r.Frame(rig::Uniform(160, 16, base));
    r.Frame(rig::Uniform(160, 16, base + 8.0f / 255.0f));
    const float raw = r.MotionField().AtUV(0.5f, 0.5f)[1];
    EXPECT_GT(raw, 0.2f);
    EXPECT_LT(raw, 0.8f);
}

// The luma reference is the luma of the input's colours as stored (premultiplied, not divided
// by alpha), a translucent input and a fully transparent one alike.
TEST(MotionField, LumaReferenceIsTheStoredColoursLuma) {
    rig::Rig r(160, 16);
    const uint8_t stored[][4] = {{120, 60, 30, 128}, {0, 0, 0, 0}, {255, 255, 255, 255}};
    for (const auto& colour : stored) {
        host::Picture picture(160, 16);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 160; ++x) std::copy(colour, colour + 4, picture.At(x, y));
        r.Frame(picture);
        const float expected = (0.299f * colour[0] + 0.587f * colour[1] + 0.114f * colour[2]) / 255.0f;
        EXPECT_NEAR(r.MotionField().AtUV(0.5f, 0.5f)[2], expected, kHalfFloatTolerance) << int(colour[3]);
    }
}

// A resize re-creates the field targets: the motion trail starts from zero and
// the motion field ignores changes for two frames while its luma reference fills in again.
TEST(MotionField, ResizeRestartsTheTrail) {
    rig::Rig r(160, 16);
    for (float grey : {0.2f, 0.2f, 0.8f}) r.Frame(rig::Uniform(160, 16, grey));
    ASSERT_NEAR(r.MotionField().AtUV(0.5f, 0.5f)[0], 1.0f, kHalfFloatTolerance);
    r.Resize(150, 16);
    for (float grey : {0.2f, 0.8f}) {
        r.Frame(rig::Uniform(150, 16, grey));
        EXPECT_EQ(r.MotionField().AtUV(0.5f, 0.5f)[0], 0.0f) << "restarting, grey " << grey;
        EXPECT_EQ(r.MotionField().width, 480);
        EXPECT_EQ(r.MotionField().height, 51);
    }
    r.Frame(rig::Uniform(150, 16, 0.2f));
    EXPECT_NEAR(r.MotionField().AtUV(0.5f, 0.5f)[0], 1.0f, kHalfFloatTolerance) << "detecting again";
}

}  // namespace
