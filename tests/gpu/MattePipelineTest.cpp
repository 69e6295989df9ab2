// NX7 Alpha's passes around the network on drawn textures standing in for the picture and the
// network's probability: the model input, the matte's window and smoothing over time, and the
// edge refinement of the output pass against a full-size picture.
#include "FloatTexture.h"
#include "FrameworkRig.h"

#include "embedded/EmbeddedResource.h"
#include "ffgl/gl/GlewLoader.h"
#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/PassDraw.h"
#include "ffgl/gl/ScreenQuad.h"
#include "host/GlStateSnapshot.h"
#include "matte/MattePipeline.h"
#include "matte/MatteSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr int kModelW = 16;
constexpr int kModelH = 8;

class MattePipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig::MakeRigContextCurrent();
        ASSERT_TRUE(ffgl::InitGlewOnce());
        ASSERT_TRUE(quad_.Initialise());
        ASSERT_TRUE(pipeline_.Initialise());
        ASSERT_TRUE(pipeline_.EnsureSize(kModelW, kModelH));
    }
    void TearDown() override {
        pipeline_.Release();
        quad_.Release();
    }

    // One smoothing step on a uniform probability; the matte's value afterwards.
    float Step(float probability, const matte::MatteSettings& settings, float frameStep = 1.0f / 60.0f) {
        FloatTexture p(kModelW, kModelH, [&](float, float) { return Rgba{probability, 0, 0, 1}; });
        pipeline_.DrawMatte(quad_, p.Id(), settings, frameStep);
        return rig::ReadTexture(pipeline_.Matte()).At(3, 3)[0];
    }

    ffgl::ScreenQuad quad_;
    matte::MattePipeline pipeline_;
};

// Stretched, upright, content part only, premultiplied colour over black, alpha 0 as a tensor's padding.
TEST_F(MattePipelineTest, ModelInputStretchesTheContentUprightWithNothingInAlpha) {
    // 32 x 16 allocated, the picture is the lower 32 x 8 texels: red in its top row band, blue
    // below; the unused upper half is green and must not show.
    FloatTexture input(32, 16, [](float, float v) {
        if (v > 0.5f) return Rgba{0, 1, 0, 1};
        return v > 0.25f ? Rgba{0.5f, 0, 0, 0.5f} : Rgba{0, 0, 1, 1};
    });
    const host::GlStateSnapshot before = host::GlStateSnapshot::Capture();
    pipeline_.DrawModelInput(quad_, input.Id(), 32, 8);
    EXPECT_EQ(before.Differences(host::GlStateSnapshot::Capture(), true), "");
    const rig::Field in = rig::ReadTexture(pipeline_.ModelInput());
    ASSERT_EQ(in.width, kModelW);
    ASSERT_EQ(in.height, kModelH);
    const Rgba top = in.At(5, kModelH - 1);  // upright: the top row is the last
    EXPECT_NEAR(top[0], 0.5f, 1e-3f);
    EXPECT_NEAR(top[1], 0.0f, 1e-3f);
    EXPECT_EQ(top[3], 0.0f);
    const Rgba bottom = in.At(5, 0);
    EXPECT_NEAR(bottom[2], 1.0f, 1e-3f);
    EXPECT_NEAR(bottom[1], 0.0f, 1e-3f);
    EXPECT_EQ(bottom[3], 0.0f);
}

// As the model's own runtime takes its input: one bilinear sample at each model texel's centre,
// no average over the texel's footprint.
TEST_F(MattePipelineTest, ModelInputIsOneBilinearSamplePerTexelAsTheModelsRuntimeTakesIt) {
    // Four picture columns per model texel, every fourth one bright: a texel's centre falls
    // halfway between a bright column and a dark one (an average would give a quarter).
    FloatTexture input(4 * kModelW, kModelH, [](float u, float) {
        return static_cast<int>(u * 4 * kModelW) % 4 == 1 ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 1};
    });
    pipeline_.DrawModelInput(quad_, input.Id(), 4 * kModelW, kModelH);
    const rig::Field in = rig::ReadTexture(pipeline_.ModelInput());
    for (int x = 0; x < kModelW; ++x) EXPECT_NEAR(in.At(x, kModelH / 2)[0], 0.5f, 1e-3f) << x;
}

TEST_F(MattePipelineTest, ModelInputOfNotANumberOrHugeValuesStaysInRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FloatTexture input(4, 4, [&](float u, float) { return u < 0.5f ? Rgba{nan, nan, nan, nan} : Rgba{9, 9, 9, 9}; });
    pipeline_.DrawModelInput(quad_, input.Id(), 1, 1);
    const rig::Field in = rig::ReadTexture(pipeline_.ModelInput());
    for (float value : in.texels) {
        EXPECT_FALSE(std::isnan(value));
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
}

// The probability window is the matte's ramp: threshold 0.5, softness 0.2.
TEST_F(MattePipelineTest, ProbabilityWindowBecomesTheMattesRamp) {
    matte::RawSettings raw;
    raw.threshold = 0.5f;
    raw.softness = 0.2f;
    const matte::MatteSettings settings = matte::SanitiseSettings(raw);
    FloatTexture p(kModelW, kModelH, [](float u, float) { return Rgba{u, 0, 0, 1}; });
    pipeline_.DrawMatte(quad_, p.Id(), settings, 1.0f / 60.0f);
    const rig::Field m = rig::ReadTexture(pipeline_.Matte());
    for (int x = 0; x < kModelW; ++x) {
        const float u = (x + 0.5f) / kModelW;
        const float t = std::clamp((u - 0.4f) / 0.2f, 0.0f, 1.0f);
        EXPECT_NEAR(m.At(x, 2)[0], t * t * (3 - 2 * t), 2e-3f) << "u " << u;
    }
}

// A still person whose probability wobbles around the threshold barely flickers; a real change
// (an arm moving in) is followed within a few frames.
TEST_F(MattePipelineTest, SmoothingHoldsFlickerBackButFollowsRealChange) {
    matte::RawSettings raw;
    raw.smoothing = 1.0f;
    const matte::MatteSettings settings = matte::SanitiseSettings(raw);
    for (int i = 0; i < 40; ++i) Step(0.5f, settings);
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 30; ++i) {
        const float m = Step(i % 2 ? 0.48f : 0.52f, settings);
        if (i >= 20) {
            low = std::min(low, m);
            high = std::max(high, m);
        }
    }
    // Unsmoothed, the matte would swing between about 0.35 and 0.65.
    EXPECT_LT(high - low, 0.03f);

    float m = 0.0f;
    for (int i = 0; i < 5; ++i) m = Step(1.0f, settings);
    EXPECT_GT(m, 0.85f);
}

TEST_F(MattePipelineTest, SmoothingSpeedIsTheSameInSecondsAtAnyFrameRate) {
    matte::RawSettings raw;
    raw.smoothing = 0.8f;
    const matte::MatteSettings settings = matte::SanitiseSettings(raw);
    auto after = [&](float seconds, int fps) {
        pipeline_.Restart();
        Step(0.0f, settings);
        Step(0.0f, settings);
        Step(0.0f, settings);
        float m = 0.0f;
        for (int i = 0; i < static_cast<int>(std::lround(seconds * fps)); ++i) m = Step(0.55f, settings, 1.0f / fps);
        return m;
    };
    EXPECT_NEAR(after(0.1f, 30), after(0.1f, 120), 0.03f);
}

TEST_F(MattePipelineTest, FirstMatteAfterARestartIsTakenAsItIs) {
    const matte::MatteSettings settings = matte::SanitiseSettings(matte::RawSettings{});
    for (int i = 0; i < 10; ++i) Step(0.0f, settings);
    pipeline_.Restart();
    EXPECT_EQ(pipeline_.Matte(), 0u);
    EXPECT_NEAR(Step(1.0f, settings), 1.0f, 1e-3f);
}

// The guided filter's coefficients against a plain evaluation of the filter (a 5 x 5 box whose
// taps beyond the grid repeat its edge texel) on the guide and matte the pipeline drew, loose
// and tight: a picture with an edge and a gradient, a matte with a soft edge and a blob, both
// reaching the grid's borders, so a tap in the wrong place or an axis mixed up shows.
TEST_F(MattePipelineTest, CoefficientsAreTheGuidedFiltersOverABoxRepeatingTheEdge) {
    FloatTexture picture(kModelW, kModelH, [](float u, float v) {
        const float c = (u < 0.3f ? 0.8f : 0.2f) + 0.15f * std::sin(9.0f * u + 5.0f * v);
        return Rgba{c, c * v, 1.0f - c * u, 1.0f};
    });
    FloatTexture probability(kModelW, kModelH, [](float u, float v) {
        const float blob = std::exp(-30.0f * ((u - 0.8f) * (u - 0.8f) + (v - 0.9f) * (v - 0.9f)));
        return Rgba{std::clamp((0.45f - u) / 0.3f + blob, 0.0f, 1.0f), 0, 0, 1};
    });
    pipeline_.DrawGuide(quad_, picture.Id(), 1.0f, 1.0f, kModelW, kModelH);
    matte::RawSettings raw;
    raw.softness = 1.0f;
    pipeline_.DrawMatte(quad_, probability.Id(), matte::SanitiseSettings(raw), 1.0f / 60.0f);
    const rig::Field guide = rig::ReadTexture(pipeline_.Guide());
    const rig::Field matte = rig::ReadTexture(pipeline_.Matte());
    for (float edgeRefine : {0.0f, 1.0f}) {
        raw.edgeRefine = edgeRefine;
        const matte::MatteSettings settings = matte::SanitiseSettings(raw);
        const host::GlStateSnapshot before = host::GlStateSnapshot::Capture();
        pipeline_.DrawCoefficients(quad_, settings);
        EXPECT_EQ(before.Differences(host::GlStateSnapshot::Capture(), true), "");
        const rig::Field coefficients = rig::ReadTexture(pipeline_.Coefficients());
        const double epsilon = matte::GuidedEpsilon(settings.edgeRefine);
        constexpr int kRadius = 2;
        for (int y = 0; y < kModelH; ++y) {
            for (int x = 0; x < kModelW; ++x) {
                double sumI = 0.0, sumP = 0.0, sumIP = 0.0, sumII = 0.0;
                for (int dy = -kRadius; dy <= kRadius; ++dy) {
                    for (int dx = -kRadius; dx <= kRadius; ++dx) {
                        const int tx = std::clamp(x + dx, 0, kModelW - 1), ty = std::clamp(y + dy, 0, kModelH - 1);
                        const Rgba g = guide.At(tx, ty);
                        const double i = 0.299 * g[0] + 0.587 * g[1] + 0.114 * g[2];
                        const double p = matte.At(tx, ty)[0];
                        sumI += i;
                        sumP += p;
                        sumIP += i * p;
                        sumII += i * i;
                    }
                }
                const double n = (2 * kRadius + 1) * (2 * kRadius + 1);
                const double meanI = sumI / n, meanP = sumP / n;
                const double a = (sumIP / n - meanI * meanP) / (std::max(sumII / n - meanI * meanI, 0.0) + epsilon);
                const double b = meanP - a * meanI;
                const Rgba c = coefficients.At(x, y);
                // Half floats hold the coefficients (a few parts in ten thousand of their size), and
                // the tightest epsilon magnifies the rounding of the float sums.
                EXPECT_NEAR(c[0], a, 1e-3 * (1.0 + std::abs(a))) << x << ", " << y << " refine " << edgeRefine;
                EXPECT_NEAR(c[1], b, 1e-3 * (1.0 + std::abs(b))) << x << ", " << y << " refine " << edgeRefine;
                EXPECT_EQ(c[2], matte.At(x, y)[0]) << x << ", " << y;
                EXPECT_EQ(c[3], 1.0f);
            }
        }
    }
}

// The output pass over a full-size picture with a sharp vertical edge, from a matte that the
// model's coarse grid blurred over that edge: the refined matte follows the picture's edge.
class MatteOutputTest : public MattePipelineTest {
protected:
    static constexpr int kW = 128;

    void SetUp() override {
        MattePipelineTest::SetUp();
        const std::string fragment = std::string(embedded::Resource("ffgl/qs/fragment_header.glsl")) +
                                     std::string(embedded::Resource("ffgl/qs/effect_inputs.glsl")) +
                                     std::string(embedded::Resource("matte/MatteOutput.glsl"));
        ASSERT_TRUE(program_.Compile(std::string(embedded::Resource("ffgl/qs/effect_vertex.glsl")), fragment));
        ASSERT_TRUE(target_.Create(kW, 16, GL_RGBA32F));
    }
    void TearDown() override {
        program_.Release();
        target_.Release();
        MattePipelineTest::TearDown();
    }

    // The picture: bright person on the left of x = 0.4, dark room right of it; alpha as given.
    std::vector<Rgba> Render(float edgeRefine, int outputMode, float alpha = 1.0f) {
        FloatTexture picture(kW, 16, [&](float u, float) {
            const float c = u < 0.4f ? 0.9f : 0.1f;
            return Rgba{c * alpha, c * alpha, c * alpha, alpha};
        });
        matte::RawSettings raw;
        raw.edgeRefine = edgeRefine;
        const matte::MatteSettings settings = matte::SanitiseSettings(raw);
        pipeline_.DrawGuide(quad_, picture.Id(), 1.0f, 1.0f, kW, 16);
        // The coarse probability: a ramp from 1 at u = 0.34 to 0 at u = 0.46, two model texels.
        FloatTexture p(kModelW, kModelH, [](float u, float) {
            return Rgba{std::clamp((0.46f - u) / 0.12f, 0.0f, 1.0f), 0, 0, 1};
        });
        raw.softness = 1.0f;
        pipeline_.DrawMatte(quad_, p.Id(), matte::SanitiseSettings(raw), 1.0f / 60.0f);
        pipeline_.DrawCoefficients(quad_, settings);
        program_.SetVec2("maxUV", 1.0f, 1.0f);
        program_.SetFloat("edgeRefine", settings.edgeRefine);
        program_.SetInt("outputMode", outputMode);
        program_.SetBool("hasMatte", true);
        ffgl::DrawQuadInto(target_, quad_, program_,
                           {{"inputTexture", 0, picture.Id()}, {"coefficients", 1, pipeline_.Coefficients()}});
        const rig::Field out = rig::ReadTexture(target_.Texture());
        std::vector<Rgba> pixels;
        for (int i = 0; i < out.width * out.height; ++i) pixels.push_back(out.At(i % out.width, i / out.width));
        return pixels;
    }

    // Width in pixels of the matte's step from 0.9 of its left value to 0.1, along row 8.
    static int EdgeWidth(const std::vector<Rgba>& pixels, int channel) {
        int first = -1, last = -1;
        const float left = pixels[8 * kW + 2][channel];
        for (int x = 0; x < kW; ++x) {
            const float m = pixels[8 * kW + x][channel];
            if (first < 0 && m < 0.9f * left) first = x;
            if (m > 0.1f * left) last = x;
        }
        return last - first + 1;
    }

    ffgl::ShaderProgram program_;
    ffgl::OffscreenTarget target_;
};

TEST_F(MatteOutputTest, EdgeRefinementPutsTheMattesEdgeOnThePicturesEdge) {
    const std::vector<Rgba> coarse = Render(0.0f, 1);
    const std::vector<Rgba> refined = Render(1.0f, 1);
    EXPECT_GT(EdgeWidth(coarse, 0), 8);
    EXPECT_LE(EdgeWidth(refined, 0), 3);
    // The refined edge sits where the picture's does (x = 0.4 of 128 pixels).
    EXPECT_GT(refined[8 * kW + 50][0], 0.8f);
    EXPECT_LT(refined[8 * kW + 52][0], 0.2f);
}

TEST_F(MatteOutputTest, OutputChoices) {
    const float alpha = 0.5f;  // a host's partly transparent, premultiplied input
    const std::vector<Rgba> inAlpha = Render(1.0f, 0, alpha);
    const std::vector<Rgba> show = Render(1.0f, 1, alpha);
    const std::vector<Rgba> cut = Render(1.0f, 2, alpha);
    for (int x : {4, 40, 56, 120}) {
        const Rgba a = inAlpha[8 * kW + x];
        const Rgba s = show[8 * kW + x];
        const Rgba c = cut[8 * kW + x];
        const float m = s[0];
        const float colour = (x < 51 ? 0.9f : 0.1f) * alpha;
        EXPECT_NEAR(a[3], alpha * m, 1e-3f) << x;
        EXPECT_NEAR(a[0], colour * m, 1e-3f) << x;
        EXPECT_LE(a[0], a[3] + 1e-6f) << "premultiplied";
        EXPECT_NEAR(s[3], 1.0f, 1e-6f);
        EXPECT_NEAR(s[1], m, 1e-6f);
        EXPECT_NEAR(c[3], 1.0f, 1e-6f);
        EXPECT_NEAR(c[0], colour * m, 1e-3f) << x;
    }
}

}  // namespace
