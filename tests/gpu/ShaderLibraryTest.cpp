// The common shader library on a real GL context: a probe effect writes one library
// function's answer per pixel into a float target, which the tests read back.
#include "FloatTexture.h"
#include "ShaderDrawRig.h"
#include "SourceTree.h"
#include "embedded/EmbeddedResource.h"
#include "framework/ShaderAssembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 16;

FloatTexture* Constant(Rgba v) {
    return new FloatTexture(4, 4, [v](float, float) { return v; });
}

// Texture units as the frame pipeline assigns them.
enum Unit : GLuint {
    kInputUnit = 0,
    kMaskUnit = 1,
    kPhysUnit = 5,
    kRevealUnit = 6,
    kBrandTexUnit = 13,
    kBrandLogoUnit = 14,
    kInertiaUnit = 15,
};

struct ProbeCase {
    int id;
    Rgba a;
    Rgba b;
};

class ShaderLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rig_ = new ShaderDrawRig();
        ASSERT_TRUE(
            rig_->Initialise(std::string(embedded::Resource("ffgl/qs/effect_vertex.glsl")), ProbeFragmentSource()));
    }
    static void TearDownTestSuite() {
        delete rig_;
        rig_ = nullptr;
    }

    void SetUp() override {
        // Defaults of a frame: opaque mid-grey input, no person in the field, no motion.
        Bind(kInputUnit, Constant({0.5f, 0.5f, 0.5f, 1.0f}));
        Bind(kMaskUnit, Constant({0, 0, 0, 0}));
        Bind(kPhysUnit, Constant({0, 0, 0, 0}));
        Bind(kRevealUnit, Constant({0, 0, 0, 1}));
        Bind(kInertiaUnit, Constant({0, 0, 0, 0}));
        // Brand textures full of ink, so a brand function that fails to clip shows it.
        Bind(kBrandTexUnit, Constant({1, 1, 1, 1}));
        Bind(kBrandLogoUnit, Constant({1, 1, 1, 1}));
        // An effect without the brand kit: no lines, no logo.
        ffgl::ShaderProgram& p = Program();
        p.SetInt("brandLines", 0);
        const std::vector<float> rows(16 * 4, 0.0f);
        p.SetVec4Array("brandRow", rows.data(), 16);
        p.SetVec4("brandLogoInfo", 0, 0, 0, 0);
        p.SetVec4("brandLogoPos", 0, 0, 0, 0);
        SetMaskParameters(1.0f, 0.0f, 0.12f);
        // The entry point's own steps off.
        for (const char* name : {"Inertia", "fxInertiaPre", "Studio_3D", "Motion_Mode", "Motion"}) {
            p.SetFloat(name, 0.0f);
        }
    }

    static void SetMaskParameters(float scope, float maskSource, float lumaKey) {
        Program().SetFloat("Scope", scope);
        Program().SetFloat("Mask_Source", maskSource);
        Program().SetFloat("Luma_Key", lumaKey);
    }
    void TearDown() override {
        for (GLuint unit = 0; unit < 16; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        for (auto& texture : textures_) texture.reset();
    }

    void Bind(Unit unit, FloatTexture* texture) {
        textures_[unit].reset(texture);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture->Id());
        glActiveTexture(GL_TEXTURE0);
    }

    // Runs the probe and returns every pixel, bottom row first.
    std::vector<Rgba> Run(const ProbeCase& c) {
        ffgl::ShaderProgram& p = Program();
        p.SetInt("inputTexture", kInputUnit);
        p.SetInt("maskField", kMaskUnit);
        p.SetInt("physField", kPhysUnit);
        p.SetInt("revealField", kRevealUnit);
        p.SetInt("inertiaField", kInertiaUnit);
        p.SetInt("brandTex", kBrandTexUnit);
        p.SetInt("brandLogo", kBrandLogoUnit);
        p.SetVec2("maxUV", 1.0f, 1.0f);
        p.SetVec2("resolution", float(kWidth), float(kHeight));
        p.SetVec2("fieldTexel", 1.0f / kWidth, 1.0f / kHeight);
        p.SetInt("probeCase", c.id);
        p.SetVec4("probeA", c.a[0], c.a[1], c.a[2], c.a[3]);
        p.SetVec4("probeB", c.b[0], c.b[1], c.b[2], c.b[3]);

        std::vector<Rgba> pixels = rig_->Draw(kWidth, kHeight);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return pixels;
    }

    static ffgl::ShaderProgram& Program() { return rig_->Program(); }

private:
    static std::string ProbeFragmentSource();

    static ShaderDrawRig* rig_;
    std::array<std::unique_ptr<FloatTexture>, 16> textures_;
};

ShaderDrawRig* ShaderLibraryTest::rig_ = nullptr;

// The probe assembled like any effect, every framework switch on, behind the host kit's
// header and the framework parameters the library and the entry point read.
std::string ShaderLibraryTest::ProbeFragmentSource() {
    std::string source = std::string(embedded::Resource("ffgl/qs/fragment_header.glsl")) +
                         std::string(embedded::Resource("ffgl/qs/effect_inputs.glsl"));
    for (const char* name : {"Scope", "Mask_Source", "Luma_Key", "Inertia", "Studio_3D", "Motion_Mode", "Motion"}) {
        source += std::string("uniform float ") + name + ";\n";
    }
    fx::AssemblySwitches everything;
    everything.genericInertia = everything.make3D = everything.motionReveal = everything.brand = true;
    return source + fx::AssembleMainText(ReadSourceFile("tests/gpu/shaders/library_probe.glsl"), everything);
}

// What the probe effect writes, by probeCase.
enum Probe {
    kVol3D = 0,          // vol3D(a.rgb, uv, b.x)
    kMake3D = 1,         // make3DPM(a, uv, b.x, b.y, b.z)
    kSafePM = 2,         // safePM(a)
    kBrandScreen = 3,    // brandScreen(a, uv)
    kBrandText = 4,      // brandL, brandR, brandC, brandLB + brandRB of line b.x at org a.xy, height a.z
    kBrandInline = 5,    // brandLogoBeside + brandLogoAfter (text width a.w) + brandLogoGap + brandW
    kGuards = 6,         // smoothstep(a.x, a.x, a.y), normalize(b.xyz).z, atan(a.z, a.z), sqrt(a.w)
    kMask = 7,           // maskAt(uv)
    kHudOver = 8,        // hudOver onto colour a.rgb with coverage a.a, overlay b
    kNoise = 9,          // hash11, hash21, fbm2, fbm3
    kDisplacement = 10,  // how far the entry point moved the picture coordinate
    kPlain = 11,         // a
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A round body in the middle of the frame, as the mask field holds it: crisp mask in r,
// blurs in g and b, a luma ramp in a.
Rgba BodyField(float u, float v) {
    const float d = std::hypot((u - 0.5f) * 2.0f, v - 0.5f);
    const auto ramp = [d](float r, float w) { return std::clamp((r + w - d) / (2.0f * w), 0.0f, 1.0f); };
    return {ramp(0.35f, 0.01f), ramp(0.35f, 0.06f), ramp(0.35f, 0.15f), 0.3f + 0.4f * u};
}

#define EXPECT_RGBA_NEAR(actual, expected, tolerance)                             \
    for (int ch = 0; ch < 4; ++ch) {                                              \
        EXPECT_NEAR((actual)[ch], (expected)[ch], tolerance) << "channel " << ch; \
    }

TEST_F(ShaderLibraryTest, Vol3DWithAmountZeroReturnsTheColourBitForBit) {
    Bind(kMaskUnit, new FloatTexture(kWidth, kHeight, BodyField));
    const Rgba colour = {0.3f, 0.61f, 0.93f, 1.0f};
    for (float amount : {0.0f, 0.001f}) {
        for (const Rgba& px : Run({kVol3D, colour, {amount, 0, 0, 0}})) {
            EXPECT_EQ(px[0], colour[0]);
            EXPECT_EQ(px[1], colour[1]);
            EXPECT_EQ(px[2], colour[2]);
        }
    }
}

TEST_F(ShaderLibraryTest, Vol3DOverAFlatFieldLeavesTheColourUnchanged) {
    const Rgba colour = {0.3f, 0.61f, 0.93f, 1.0f};
    // Full frame with the mask at 1 everywhere, and no person at all.
    for (Rgba flat : {Rgba{1, 1, 1, 0.4f}, Rgba{0, 0, 0, 0.7f}}) {
        Bind(kMaskUnit, Constant(flat));
        for (const Rgba& px : Run({kVol3D, colour, {1, 0, 0, 0}})) {
            EXPECT_RGBA_NEAR(px, colour, 1e-5f);
        }
    }
}

TEST_F(ShaderLibraryTest, Vol3DShadesABody) {
    Bind(kMaskUnit, new FloatTexture(kWidth, kHeight, BodyField));
    const Rgba colour = {0.3f, 0.61f, 0.93f, 1.0f};
    float largestChange = 0.0f;
    for (const Rgba& px : Run({kVol3D, colour, {1, 0, 0, 0}})) {
        for (int ch = 0; ch < 3; ++ch) {
            ASSERT_TRUE(std::isfinite(px[ch]));
            largestChange = std::max(largestChange, std::fabs(px[ch] - colour[ch]));
        }
    }
    EXPECT_GT(largestChange, 0.05f);
}

TEST_F(ShaderLibraryTest, Make3DWithAllAmountsZeroReturnsTheEffectOutput) {
    Bind(kMaskUnit, new FloatTexture(kWidth, kHeight, BodyField));
    Bind(kPhysUnit, Constant({0.3f, -0.2f, 0.01f, 0.02f}));
    Bind(kInputUnit, new FloatTexture(kWidth, kHeight, [](float u, float v) { return Rgba{u, v, 0.2f, 1}; }));
    const Rgba fx = {0.2f, 0.4f, 0.1f, 0.5f};
    for (const Rgba& px : Run({kMake3D, fx, {0, 0, 0, 0}})) {
        EXPECT_RGBA_NEAR(px, fx, 1e-6f);
    }
    // A pixel that is (nearly) transparent keeps its alpha and turns black.
    const Rgba faint = {0.3f, 0.3f, 0.3f, 5e-5f};
    for (const Rgba& px : Run({kMake3D, faint, {0, 0, 0, 0}})) {
        EXPECT_RGBA_NEAR(px, (Rgba{0, 0, 0, 5e-5f}), 0.0f);
    }
}

TEST_F(ShaderLibraryTest, Make3DShadowNeverExceedsPointNine) {
    Bind(kMaskUnit, Constant({1, 1, 1, 0.5f}));
    float darkest = 0.0f;
    for (float shadow : {1.0f, 2.0f, 10.0f}) {
        for (const Rgba& px : Run({kMake3D, {0, 0, 0, 0}, {0, 0, shadow, 0}})) {
            EXPECT_LE(px[3], 0.9f + 1e-6f);
            EXPECT_EQ(px[0], 0.0f);
            darkest = std::max(darkest, px[3]);
        }
    }
    EXPECT_NEAR(darkest, 0.9f, 1e-5f);
}

TEST_F(ShaderLibraryTest, Make3DShowsNoShadowThroughAnOpaqueEffect) {
    Bind(kMaskUnit, new FloatTexture(kWidth, kHeight, BodyField));
    const Rgba fx = {0.5f, 0.2f, 0.1f, 1.0f};
    for (const Rgba& px : Run({kMake3D, fx, {0, 0, 1, 0}})) {
        EXPECT_RGBA_NEAR(px, fx, 1e-6f);
    }
}

TEST_F(ShaderLibraryTest, Make3DLightsAndEdgesABodyInValidPremultipliedColour) {
    Bind(kMaskUnit, new FloatTexture(kWidth, kHeight, BodyField));
    // Opaque, and bright and translucent: the lighting, its saturation push and the tube's
    // highlights must not carry rgb past the coverage.
    for (const Rgba& fx : {Rgba{0.5f, 0.2f, 0.1f, 1.0f}, Rgba{0.6f, 0.55f, 0.1f, 0.6f}}) {
        float largestChange = 0.0f;
        for (const Rgba& px : Run({kMake3D, fx, {1, 1, 1, 0}})) {
            for (int ch = 0; ch < 4; ++ch) {
                ASSERT_TRUE(std::isfinite(px[ch]));
                largestChange = std::max(largestChange, std::fabs(px[ch] - fx[ch]));
            }
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_GE(px[ch], 0.0f);
                EXPECT_LE(px[ch], px[3]) << "channel " << ch << " of " << fx[3];
            }
            EXPECT_LE(px[3], 1.0f);
        }
        EXPECT_GT(largestChange, 0.05f);
    }
}

TEST_F(ShaderLibraryTest, SafePMGivesValidPremultipliedColour) {
    const struct {
        Rgba in;
        Rgba out;
    } cases[] = {
        {{2.0f, 0.5f, 0.5f, 0.25f}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {{0.1f, 0.2f, 0.3f, 0.5f}, {0.1f, 0.2f, 0.3f, 0.5f}},
        {{-0.5f, 0.2f, 0.3f, 1.5f}, {0.0f, 0.2f, 0.3f, 1.0f}},
        {{kNaN, 0.2f, 0.3f, 1.0f}, {0, 0, 0, 0}},
        {{0.2f, 0.2f, 0.3f, kNaN}, {0, 0, 0, 0}},
        {{kInf, 0.2f, 0.3f, 1.0f}, {0, 0, 0, 0}},
        {{0.2f, 0.2f, 0.3f, -kInf}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Rgba px = Run({kSafePM, c.in, {}})[0];
        EXPECT_RGBA_NEAR(px, c.out, 1e-7f);
    }
}

TEST_F(ShaderLibraryTest, BrandFunctionsDrawNothingWithoutLinesOrLogo) {
    for (const Rgba& px : Run({kBrandScreen, {0, 0, 0, 0}, {}})) {
        EXPECT_RGBA_NEAR(px, (Rgba{0, 0, 0, 0}), 0.0f);
    }
    const Rgba under = {0.2f, 0.3f, 0.4f, 0.5f};
    for (const Rgba& px : Run({kBrandScreen, under, {}})) {
        EXPECT_RGBA_NEAR(px, under, 0.0f);
    }
    for (float line : {0.0f, 1.0f, 15.0f}) {
        for (Probe probe : {kBrandText, kBrandInline}) {
            for (const Rgba& px : Run({probe, {0.1f, 0.1f, 0.5f, 0.5f}, {line, 0, 0, 0}})) {
                EXPECT_RGBA_NEAR(px, (Rgba{0, 0, 0, 0}), 0.0f);
            }
        }
    }
}

// Sums one channel over the pixels whose P-space position satisfies a condition.
float InkWhere(const std::vector<Rgba>& pixels, int channel, const std::function<bool(float, float)>& where) {
    float sum = 0.0f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float px = (x + 0.5f) / kHeight;  // P space: aspect 2
            const float py = (y + 0.5f) / kHeight;
            if (where(px, py)) sum += pixels[static_cast<size_t>(y * kWidth + x)][channel];
        }
    }
    return sum;
}

TEST_F(ShaderLibraryTest, BrandTextIsClippedToItsLineBoxAndValidLines) {
    // Line 0: 1.5 line heights wide, using the whole texture width.
    Program().SetInt("brandLines", 1);
    std::vector<float> rows(16 * 4, 0.0f);
    rows[0] = 1.0f;
    rows[1] = 1.0f;
    rows[2] = 0.0f;
    rows[3] = 1.5f;
    Program().SetVec4Array("brandRow", rows.data(), 16);
    const float h = 0.5f;
    const std::vector<Rgba> left = Run({kBrandText, {0.25f, 0.25f, h, 0}, {0, 0, 0, 0}});
    const auto inBox = [h](float ox) {
        return [h, ox](float px, float py) { return px > ox && px < ox + 1.5f * h && py > 0.25f && py < 0.25f + h; };
    };
    const auto outside = [&](float ox) { return [in = inBox(ox)](float px, float py) { return !in(px, py); }; };
    EXPECT_GT(InkWhere(left, 0, inBox(0.25f)), 0.0f);
    EXPECT_EQ(InkWhere(left, 0, outside(0.25f)), 0.0f);
    // Right-aligned: the box ends at the origin; centred: it straddles it.
    EXPECT_GT(InkWhere(left, 1, inBox(0.25f - 0.75f)), 0.0f);
    EXPECT_EQ(InkWhere(left, 1, outside(0.25f - 0.75f)), 0.0f);
    EXPECT_EQ(InkWhere(left, 2, outside(0.25f - 0.375f)), 0.0f);
    // A line index at or past brandLines, or negative, draws nothing.
    for (float line : {1.0f, -1.0f}) {
        for (const Rgba& px : Run({kBrandText, {0.25f, 0.25f, h, 0}, {line, 0, 0, 0}})) {
            EXPECT_RGBA_NEAR(px, (Rgba{0, 0, 0, 0}), 0.0f);
        }
    }
}

// brandRow and the atlas hold 16 rows. With brandLines claiming more, a row past them would
// read whatever uniforms follow the array; the logo uniforms are shaped like inked rows here,
// so such a read would show as ink.
TEST_F(ShaderLibraryTest, RowsPastTheSixteenthDrawNothingWhateverBrandLinesSays) {
    std::vector<float> rows(16 * 4, 0.0f);
    for (int k = 0; k < 16; ++k) {
        rows[k * 4 + 0] = 1.0f;
        rows[k * 4 + 1] = 1.0f;
        rows[k * 4 + 3] = 1.5f;
    }
    Program().SetVec4Array("brandRow", rows.data(), 16);
    Program().SetVec4("brandLogoInfo", 1, 1, 0, 1.5f);
    Program().SetVec4("brandLogoPos", 1, 1, 0, 1.5f);
    Program().SetInt("brandLines", 1000);
    const auto ink = [this](float line) {
        return InkWhere(Run({kBrandText, {0.25f, 0.25f, 0.5f, 0}, {line, 0, 0, 0}}), 0,
                        [](float, float) { return true; });
    };
    EXPECT_GT(ink(15.0f), 0.0f) << "the last row of the atlas draws";
    for (float line : {16.0f, 17.0f, 18.0f, 20.0f, 64.0f, 999.0f}) EXPECT_EQ(ink(line), 0.0f) << "row " << line;
}

TEST_F(ShaderLibraryTest, ScreenLogoFollowsPlacementAndOpacity) {
    // A square logo, loaded, size factor 1: a 0.16 tall box at a 0.045 margin.
    Program().SetVec4("brandLogoPos", 0, 0, 1, 4);
    const auto topLeft = [](float px, float py) { return px < 0.045f + 0.16f && py > 1.0f - 0.045f - 0.16f; };
    const auto notTopLeft = [&](float px, float py) { return !(px > 0.04f && px < 0.21f && py > 0.79f && py < 0.96f); };

    Program().SetVec4("brandLogoInfo", 1, 1, 2, 1);  // Top Left, opaque
    const std::vector<Rgba> shown = Run({kBrandScreen, {0, 0, 0, 0}, {}});
    EXPECT_GT(InkWhere(shown, 3, topLeft), 0.0f);
    EXPECT_EQ(InkWhere(shown, 3, notTopLeft), 0.0f);

    Program().SetVec4("brandLogoInfo", 1, 1, 2, 0);  // opacity 0
    for (const Rgba& px : Run({kBrandScreen, {0, 0, 0, 0}, {}})) {
        EXPECT_RGBA_NEAR(px, (Rgba{0, 0, 0, 0}), 0.0f);
    }

    // "With Text": the screen logo stays off, the logo beside a text line draws.
    Program().SetVec4("brandLogoInfo", 1, 1, 1, 1);
    const Rgba under = {0.2f, 0.3f, 0.4f, 0.5f};
    for (const Rgba& px : Run({kBrandScreen, under, {}})) {
        EXPECT_RGBA_NEAR(px, under, 0.0f);
    }
    const std::vector<Rgba> inlineLogo = Run({kBrandInline, {1.0f, 0.4f, 0.2f, 0.3f}, {}});
    EXPECT_GT(InkWhere(inlineLogo, 3, [](float px, float) { return px < 1.0f; }), 0.0f);
}

TEST_F(ShaderLibraryTest, GuardedBuiltInsReplaceTheEffectsCalls) {
    // Equal smoothstep edges step at the edge; normalize of zero points along z; atan(0, 0)
    // and sqrt of a negative number are 0.
    EXPECT_RGBA_NEAR(Run({kGuards, {0.5f, 0.5f, 0, -1}, {0, 0, 0, 0}})[0], (Rgba{1, 1, 0, 0}), 0.0f);
    EXPECT_RGBA_NEAR(Run({kGuards, {0.5f, 0.4f, 0, -4}, {0, 0, 0, 0}})[0], (Rgba{0, 1, 0, 0}), 0.0f);
}

TEST_F(ShaderLibraryTest, MaskFollowsScopeAndSource) {
    const struct {
        float scope, source, key;
        Rgba input;
        float mask;
    } cases[] = {
        {0, 0, 0.12f, {0, 0, 0, 0}, 1.0f},                 // full frame, even where transparent
        {1, 0, 0.12f, {0.3f, 0.3f, 0.3f, 0.6f}, 0.6f},     // alpha
        {1, 1, 0.5f, {0.25f, 0.25f, 0.25f, 0.5f}, 0.5f},   // luma at the key: half way up the ramp
        {1, 1, 0.5f, {0.27f, 0.27f, 0.27f, 0.5f}, 1.0f},   // luma 0.54: past the window
        {1, 1, 0.5f, {0.23f, 0.23f, 0.23f, 0.5f}, 0.0f},   // luma 0.46: below it
        {1, 1, 0.1f, {5e-5f, 5e-5f, 5e-5f, 5e-5f}, 0.0f},  // transparent never passes the key
    };
    for (const auto& c : cases) {
        SetMaskParameters(c.scope, c.source, c.key);
        Bind(kInputUnit, Constant(c.input));
        EXPECT_NEAR(Run({kMask, {}, {}})[0][0], c.mask, 1e-5f) << c.scope << " " << c.source;
    }
}

TEST_F(ShaderLibraryTest, HudOverOntoTransparencyKeepsTheOverlaysColourAndCoverage) {
    const Rgba px = Run({kHudOver, {0.9f, 0.1f, 0.1f, 0.0f}, {0.2f, 0.1f, 0.05f, 0.5f}})[0];
    EXPECT_RGBA_NEAR(px, (Rgba{0.4f, 0.2f, 0.1f, 0.5f}), 1e-6f);
}

TEST_F(ShaderLibraryTest, HashesAndNoisesStayInRange) {
    std::vector<float> hashes;
    for (const Rgba& px : Run({kNoise, {13.1f, 7.7f, 0.4f, 0}, {}})) {
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_GE(px[ch], 0.0f);
            EXPECT_LE(px[ch], 1.0f);
        }
        EXPECT_GT(px[3], -0.05f);
        EXPECT_LT(px[3], 1.05f);
        hashes.push_back(px[1]);
    }
    std::sort(hashes.begin(), hashes.end());
    EXPECT_GT(std::unique(hashes.begin(), hashes.end()) - hashes.begin(), kWidth * kHeight / 2);
}

TEST_F(ShaderLibraryTest, InertiaDisplacementIsCappedAndQuietAtRest) {
    const struct {
        float springX;  // spring displacement everywhere, uv
        float inertia;
        float expected;  // displacement of the picture coordinate
    } cases[] = {
        {0.05f, 1.0f, 0.02f},  // capped at 0.02 uv
        {0.05f, 2.0f, 0.04f},  // then scaled by Inertia
        {0.01f, 1.0f, 0.01f},  // passed as it is
        {0.001f, 1.0f, 0.0f},  // below 0.0015: no micro-jitter at rest
        {0.05f, 0.0f, 0.0f},   // Inertia 0: the step does not run
    };
    for (const auto& c : cases) {
        Bind(kPhysUnit, Constant({0, 0, c.springX, 0}));
        Program().SetFloat("Inertia", c.inertia);
        for (const Rgba& px : Run({kDisplacement, {}, {}})) {
            EXPECT_NEAR(px[0], c.expected, 1e-6f) << c.springX << " x" << c.inertia;
            EXPECT_NEAR(px[1], 0.0f, 1e-6f);
        }
    }
    // Large outputs: the displacement low-passed once per frame comes from inertiaField.
    Bind(kPhysUnit, Constant({0, 0, 0.05f, 0}));
    Bind(kInertiaUnit, Constant({0, 0.01f, 0, 0}));
    Program().SetFloat("Inertia", 1.0f);
    Program().SetFloat("fxInertiaPre", 1.0f);
    for (const Rgba& px : Run({kDisplacement, {}, {}})) {
        EXPECT_NEAR(px[0], 0.0f, 1e-6f);
        EXPECT_NEAR(px[1], 0.01f, 1e-6f);
    }
}

TEST_F(ShaderLibraryTest, EntryAppliesStudio3DToTheEffectOutput) {
    Bind(kMaskUnit, new FloatTexture(kWidth, kHeight, BodyField));
    const Rgba fx = {0.5f, 0.2f, 0.1f, 0.8f};
    const std::vector<Rgba> direct = Run({kMake3D, fx, {0.9f, 0.6f, 0.7f, 0}});
    Program().SetFloat("Studio_3D", 1.0f);
    const std::vector<Rgba> viaEntry = Run({kPlain, fx, {}});
    for (size_t i = 0; i < direct.size(); ++i) {
        EXPECT_RGBA_NEAR(viaEntry[i], direct[i], 1e-6f);
    }
}

TEST_F(ShaderLibraryTest, MotionRevealShowsTheEffectWhereThePictureMoves) {
    const Rgba input = {0.5f, 0.5f, 0.5f, 1.0f};
    const Rgba fx = {0.1f, 0.2f, 0.3f, 1.0f};
    const struct {
        float trail;
        float motion;
        Rgba expected;
    } cases[] = {
        {0.0f, 1.0f, input},                      // still: the input shows
        {1.0f, 1.0f, fx},                         // moving: the effect shows
        {0.0f, 0.5f, {0.3f, 0.35f, 0.4f, 1.0f}},  // half the strength: half way
    };
    Program().SetFloat("Motion_Mode", 1.0f);
    for (const auto& c : cases) {
        Bind(kRevealUnit, Constant({c.trail, 0, 0, 1}));
        Program().SetFloat("Motion", c.motion);
        EXPECT_RGBA_NEAR(Run({kPlain, fx, {}})[0], c.expected, 1e-6f);
    }
}

}  // namespace
