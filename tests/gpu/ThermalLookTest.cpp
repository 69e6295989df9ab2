// The thermal-camera look on real frames: the effect's main program and its HUD layers, exactly
// as the plugin assembles and draws them, on an EGL context with inputs, mask field, text rows
// and tracked bodies fed directly, read back as float pixels.
#include "FloatTexture.h"
#include "ShaderDrawRig.h"
#include "framework/MainPassUnits.h"
#include "host/LoadedPlugin.h"
#include "host/PluginInstance.h"
#include "host/render/DemoScene.h"
#include "plugin/BodyInkLayer.h"
#include "plugin/HudLayer.h"
#include "plugin/IMAG_FLIR.h"
#include "tests/gpu/GoldenImage.h"
#include "tests/gpu/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<float, 3>;

// The iron-bow palette the look maps temperatures through.
constexpr float kIron[16][3] = {
    {0.009f, 0.029f, 0.201f}, {0.019f, 0.051f, 0.326f}, {0.031f, 0.064f, 0.371f}, {0.046f, 0.077f, 0.407f},
    {0.068f, 0.089f, 0.434f}, {0.095f, 0.102f, 0.455f}, {0.137f, 0.118f, 0.480f}, {0.215f, 0.143f, 0.483f},
    {0.395f, 0.207f, 0.409f}, {0.786f, 0.369f, 0.219f}, {0.872f, 0.453f, 0.199f}, {0.898f, 0.529f, 0.212f},
    {0.915f, 0.606f, 0.233f}, {0.932f, 0.687f, 0.257f}, {0.950f, 0.768f, 0.280f}, {0.973f, 0.869f, 0.323f},
};

Rgb Ironbow(float x) {
    const float f = std::clamp(x, 0.0f, 1.0f) * 15.0f;
    const int i = std::min(int(f), 14);
    const float t = f - float(i);
    return {kIron[i][0] + (kIron[i + 1][0] - kIron[i][0]) * t, kIron[i][1] + (kIron[i + 1][1] - kIron[i][1]) * t,
            kIron[i][2] + (kIron[i + 1][2] - kIron[i][2]) * t};
}

float ContrastF(float v, float c) { return std::clamp((v - 0.5f) * (1.0f + 2.0f * c) + 0.5f, 0.0f, 1.0f); }

// Sensor noise scales the colour by 0.95..1.02; the scan line adds the same to every channel.
constexpr float kNoiseLow = 0.95f;
constexpr float kNoiseHigh = 1.02f;

struct Blob {
    Rgba box;   // uv x0, y0, x1, y1
    Rgba info;  // alpha, id, area, age
};

struct Scene {
    int width = 160;
    int height = 90;
    float time = 1.0f;
    std::map<std::string, float> params;  // overrides of the defaults below
    Texel input = [](float, float) { return Rgba{0, 0, 0, 0}; };
    Texel field = [](float, float) { return Rgba{0, 0, 0, 0}; };
    int brandLines = 0;  // rows drawn as solid ink, 3 line heights wide
    std::vector<Blob> blobs;
    int blobCount = -1;  // -1: blobs.size()
};

// A frame read back as float pixels, bottom row first, with P-space positions of pixel centres.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    const Rgba& At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    float Aspect() const { return float(width) / float(height); }
    float Px(int x) const { return (x + 0.5f) / height; }
    float Py(int y) const { return (y + 0.5f) / height; }
    int Column(float p) const { return int(std::floor(p * height)); }
    int Row(float p) const { return int(std::floor(p * height)); }
    float OnePixel() const { return 1.0f / height; }

    // Largest alpha over the pixels whose centre lies in the P-space rectangle.
    float MaxAlphaIn(float x0, float y0, float x1, float y1) const {
        float best = 0.0f;
        ForEachIn(x0, y0, x1, y1, [&](int x, int y) { best = std::max(best, At(x, y)[3]); });
        return best;
    }
    void ForEachIn(float x0, float y0, float x1, float y1, const std::function<void(int, int)>& f) const {
        for (int y = std::max(0, Row(y0)); y <= std::min(height - 1, Row(y1)); ++y)
            for (int x = std::max(0, Column(x0)); x <= std::min(width - 1, Column(x1)); ++x)
                if (Px(x) >= x0 && Px(x) <= x1 && Py(y) >= y0 && Py(y) <= y1) f(x, y);
    }
};

// Texture units of the draw; every sampler of the program has its own.
enum Unit : GLuint {
    kInputUnit = 0,
    kMaskUnit,
    kSpareUnit,  // none of the look's samplers
    kPhysUnit,
    kInertiaUnit,
    kRevealUnit,
    kMotionUnit,
    kHudLayerUnit,  // and the HUD layer here
    kBrandTexUnit,
    kBrandLogoUnit,
    kUnitCount
};
static_assert(kHudLayerUnit == fx::kUnitEffectLayer, "the layer's unit is the plugin's");

class ThermalLookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rig_ = new ShaderDrawRig();
        // The program text the plugin compiles: header, one uniform per parameter, assembled text.
        IMAG_FLIR effect;
        ASSERT_TRUE(
            rig_->Initialise(effect.GetVertexShader(), effect.ComposeFragmentSource(effect.GetFragmentShader())));
        hudLayer_ = new HudLayer();
        ASSERT_TRUE(hudLayer_->Build(effect.GetVertexShader(), effect.HudLayerFragmentSource()));
        bodyInk_ = new BodyInkLayer();
        ASSERT_TRUE(bodyInk_->Build(effect.BodyInkFragmentSource()));
    }
    static void TearDownTestSuite() {
        if (hudLayer_) hudLayer_->Release();
        delete hudLayer_;
        hudLayer_ = nullptr;
        if (bodyInk_) bodyInk_->Release();
        delete bodyInk_;
        bodyInk_ = nullptr;
        delete rig_;
        rig_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(rig_, nullptr);
        ASSERT_NE(hudLayer_, nullptr);
        ASSERT_NE(bodyInk_, nullptr);
    }

    static Frame Render(const Scene& scene) {
        std::map<std::string, float> params = {
            {"Contrast", 0.5f},  {"HUD", 1.0f},       {"Edge", 0.5f},        {"Background", 0.0f},
            {"Text_Size", 1.0f}, {"Volume_3D", 0.0f}, {"Mix", 1.0f},         {"Studio_3D", 0.0f},
            {"Inertia", 0.0f},   {"Scope", 1.0f},     {"Mask_Source", 0.0f}, {"Luma_Key", 0.12f},
        };
        for (const auto& [name, value] : scene.params) params[name] = value;

        // The main program and, as the plugin does, the HUD layer's program get the same values.
        const auto setUniforms = [&](ffgl::ShaderProgram& p) {
            for (const auto& [name, value] : params) p.SetFloat(name, value);
            p.SetFloat("time", scene.time);
            p.SetVec2("resolution", float(scene.width), float(scene.height));
            p.SetVec2("maxUV", 1.0f, 1.0f);
            p.SetVec2("fieldTexel", 1.0f / 480.0f, 1.0f / 270.0f);
            p.SetFloat("fxInertiaPre", 0.0f);
            const char* samplers[kUnitCount] = {
                "inputTexture", "maskField",   "",         "physField", "inertiaField", "revealField",
                "motionField",  "hudLayerTex", "brandTex", "brandLogo"};
            for (GLuint unit = 0; unit < kUnitCount; ++unit) p.SetInt(samplers[unit], int(unit));
            SetBrandRows(p, scene.brandLines);
        };
        ffgl::ShaderProgram& p = rig_->Program();
        setUniforms(p);
        const BlobUniforms blobs = BlobsOf(scene);
        BlobFX::SendBlobUniforms(p, blobs);

        const auto zero = [](float, float) { return Rgba{0, 0, 0, 0}; };
        std::unique_ptr<FloatTexture> textures[kUnitCount];
        textures[kInputUnit] = std::make_unique<FloatTexture>(scene.width, scene.height, scene.input);
        textures[kMaskUnit] = std::make_unique<FloatTexture>(scene.width, scene.height, scene.field);
        textures[kBrandTexUnit] = std::make_unique<FloatTexture>(4, 4, [](float, float) { return Rgba{1, 1, 1, 1}; });
        for (auto& t : textures)
            if (!t) t = std::make_unique<FloatTexture>(4, 4, zero);
        for (GLuint unit = 0; unit < kUnitCount; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, textures[unit]->Id());
        }

        // Every render draws the layers afresh.
        static int renders = 0;
        const FXBase::MainDraw draw{float(scene.width), float(scene.height), 1.0f, 1.0f};
        hudLayer_->Prepare(p, rig_->Quad(), draw, std::to_string(++renders), setUniforms,
                           [&](const ffgl::OffscreenTarget& target, bool redrawn) {
                               bodyInk_->Prepare(target, redrawn, rig_->Quad(), draw, blobs, setUniforms);
                           });
        Frame frame{scene.width, scene.height, rig_->Draw(scene.width, scene.height)};
        hudLayer_->AfterDraw();
        for (GLuint unit = 0; unit < kUnitCount; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return frame;
    }

private:
    // Rows of solid ink over the whole texture, each 3 line heights wide.
    static void SetBrandRows(ffgl::ShaderProgram& p, int lines) {
        std::vector<float> rows(16 * 4, 0.0f);
        for (int k = 0; k < lines; ++k) {
            rows[k * 4 + 0] = 1.0f;
            rows[k * 4 + 1] = 1.0f;
            rows[k * 4 + 2] = 0.0f;
            rows[k * 4 + 3] = 3.0f;
        }
        p.SetInt("brandLines", lines);
        p.SetVec4Array("brandRow", rows.data(), 16);
        p.SetVec4("brandLogoInfo", 0, 0, 0, 0);
        p.SetVec4("brandLogoPos", 0, 0, 0, 0);
    }
    static BlobUniforms BlobsOf(const Scene& scene) {
        BlobUniforms blobs;
        for (size_t i = 0; i < scene.blobs.size() && i < size_t(kMaxBlobs); ++i)
            for (int c = 0; c < 4; ++c) {
                blobs.box[i * 4 + c] = scene.blobs[i].box[c];
                blobs.info[i * 4 + c] = scene.blobs[i].info[c];
            }
        blobs.count = scene.blobCount >= 0 ? scene.blobCount : int(scene.blobs.size());
        return blobs;
    }

    static ShaderDrawRig* rig_;
    static HudLayer* hudLayer_;
    static BodyInkLayer* bodyInk_;
};

ShaderDrawRig* ThermalLookTest::rig_ = nullptr;
HudLayer* ThermalLookTest::hudLayer_ = nullptr;
BodyInkLayer* ThermalLookTest::bodyInk_ = nullptr;

// Height of the scan line at time t: it climbs the frame once every 4 s.
float ScanLineAt(float t) { return t / 4.0f - std::floor(t / 4.0f); }
// Times at which the scan line stands at a known height.
float TimeWithScanLineAt(float y) { return 4.0f * y + 8.0f; }
bool FarFromScanLine(float v, float scanY) { return std::fabs(v - scanY) > 0.15f; }

// Whether px is the straight colour `expected` at coverage `alpha`, all three channels scaled by
// one sensor-noise factor in 0.95..1.02.
::testing::AssertionResult NoiseScaled(const Rgba& px, const Rgb& expected, float alpha) {
    float lo = 1e9f, hi = -1e9f;
    for (int c = 0; c < 3; ++c) {
        const float base = expected[c] * alpha;
        if (base <= 0.0f) {
            if (px[c] != 0.0f) return ::testing::AssertionFailure() << "channel " << c << " is " << px[c] << ", not 0";
            continue;
        }
        lo = std::min(lo, px[c] / base);
        hi = std::max(hi, px[c] / base);
    }
    if (lo < kNoiseLow - 1e-4f || hi > kNoiseHigh + 1e-4f || hi - lo > 2e-3f)
        return ::testing::AssertionFailure() << "rgb " << px[0] << " " << px[1] << " " << px[2] << " is " << lo << ".."
                                             << hi << " times the expected " << expected[0] << " " << expected[1] << " "
                                             << expected[2] << " at alpha " << alpha;
    return ::testing::AssertionSuccess();
}

#define EXPECT_NOISE_FACTOR(px, expected, alpha, where) EXPECT_TRUE(NoiseScaled(px, expected, alpha)) << where

// A person (opaque ellipse, luma rising upwards) on a transparent background.
bool InPerson(float u, float v) { return std::pow((u - 0.5f) / 0.18f, 2) + std::pow((v - 0.45f) / 0.35f, 2) < 1.0f; }
Rgba PersonInput(float u, float v) {
    if (!InPerson(u, v)) return {0, 0, 0, 0};
    const float l = 0.25f + 0.5f * v;
    return {l, l * 0.95f, l * 0.9f, 1.0f};
}
Rgba PersonField(float u, float v) {
    const float m = InPerson(u, v) ? 1.0f : 0.0f;
    const float d = std::pow((u - 0.5f) / 0.25f, 2) + std::pow((v - 0.45f) / 0.42f, 2);
    const float blur = std::clamp(1.2f - d, 0.0f, 1.0f);
    return {m, blur, blur * 0.9f, 0.25f + 0.5f * v};
}

TEST_F(ThermalLookTest, TransparentBackgroundShowsColdStopWithNoiseAndScanLine) {
    const float scanY = 0.3f;
    const Rgb cold = Ironbow(0.0f);
    for (float contrast : {0.0f, 0.5f, 1.0f}) {
        Scene scene;
        scene.time = TimeWithScanLineAt(scanY);
        scene.input = PersonInput;
        scene.params = {{"Background", 1.0f}, {"HUD", 0.0f}, {"Contrast", contrast}};
        const Frame f = Render(scene);
        int checked = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const float u = (x + 0.5f) / f.width, v = f.Py(y);
                if (std::fabs(u - 0.5f) < 0.25f) continue;  // the person and its haze-shifted edge
                const Rgba& px = f.At(x, y);
                ASSERT_EQ(px[3], 1.0f);
                if (FarFromScanLine(v, scanY)) {
                    EXPECT_NOISE_FACTOR(px, cold, 1.0f, "contrast " << contrast << " at " << x << "," << y);
                    ++checked;
                }
            }
        EXPECT_GT(checked, f.width * f.height / 4);
        // On the scan line every channel gains 0.07 over the noisy cold colour.
        const Rgba& line = f.At(2, f.Row(scanY));
        const float lineY = f.Py(f.Row(scanY));
        const float gain = 0.07f * std::exp(-std::pow((lineY - scanY) * 40.0f, 2.0f));
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(line[c], cold[c] * kNoiseLow + gain - 1e-4f);
            EXPECT_LE(line[c], cold[c] * kNoiseHigh + gain + 1e-4f);
        }
    }
}

TEST_F(ThermalLookTest, TemperatureFollowsBrightnessMaskAndContrast) {
    // Uniform opaque grey; the mask comes from scope and mask source.
    const struct {
        const char* what;
        float scope, maskSource, lumaKey, contrast, luma, mask;
    } cases[] = {
        {"full frame: the whole picture is the person", 0, 0, 0.12f, 0.5f, 0.3f, 1},
        {"luma key below the key: not the person", 1, 1, 0.9f, 0.5f, 0.3f, 0},
        {"luma key above the key: the person", 1, 1, 0.1f, 0.5f, 0.3f, 1},
        {"no contrast flattens the slope", 1, 1, 0.9f, 0.0f, 0.6f, 0},
        {"full contrast steepens it", 1, 1, 0.9f, 1.0f, 0.6f, 0},
        {"full contrast on the person", 0, 0, 0.12f, 1.0f, 0.2f, 1},
    };
    const float scanY = 0.9f;
    for (const auto& c : cases) {
        Scene scene;
        scene.time = TimeWithScanLineAt(scanY);
        scene.input = [l = c.luma](float, float) { return Rgba{l, l, l, 1}; };
        scene.params = {{"Scope", c.scope},      {"Mask_Source", c.maskSource},
                        {"Luma_Key", c.lumaKey}, {"Contrast", c.contrast},
                        {"HUD", 0.0f},           {"Edge", 0.0f}};
        const Frame f = Render(scene);
        const Rgb expected = Ironbow(ContrastF(0.6f * c.luma + 0.45f * c.mask, c.contrast));
        for (int y : {f.height / 4, f.height / 2})
            for (int x : {f.width / 4, f.width / 2, 3 * f.width / 4})
                EXPECT_NOISE_FACTOR(f.At(x, y), expected, 1.0f, c.what);
    }
}

TEST_F(ThermalLookTest, HudOffDrawsNothingEvenWithTextBodiesAndRecDot) {
    Scene scene;
    scene.time = 2.0f;  // REC dot in its bright phase: fract(0.8 t) = 0.6
    scene.params = {{"Background", 1.0f}, {"HUD", 0.0f}, {"Text_Size", 2.0f}};
    scene.brandLines = 16;
    scene.blobs = {{{0.3f, 0.2f, 0.6f, 0.9f}, {1, 4, 0.1f, 3}}};
    const Frame f = Render(scene);
    const float scanY = ScanLineAt(scene.time);
    const Rgb cold = Ironbow(0.0f);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (FarFromScanLine(f.Py(y), scanY)) {
                EXPECT_NOISE_FACTOR(f.At(x, y), cold, 1.0f, x << "," << y);
            }
    // Near the scan line too, nothing of the HUD shows: the frame is the one without text or bodies.
    Scene bare = scene;
    bare.brandLines = 0;
    bare.blobs.clear();
    const Frame without = Render(bare);
    for (size_t i = 0; i < f.pixels.size(); ++i) ASSERT_EQ(f.pixels[i], without.pixels[i]) << "pixel " << i;
}

struct HudGeometry {
    float aspect, h, px;
    float ReadoutHeight() const { return 1.15f * h; }
    float ReadoutTop() const { return 1.0f - 0.115f - 0.81f * ReadoutHeight(); }
    float RecDotX() const { return aspect - 0.04f - 2.95f * h; }
    float RecDotY() const { return ReadoutTop() - 4.9f * ReadoutHeight() + 0.42f * h; }
};

HudGeometry GeometryOf(const Frame& f, float textSize) { return {f.Aspect(), 0.021f * textSize, f.OnePixel()}; }

TEST_F(ThermalLookTest, HudOpacityScalesWhiteElementsAndColourScaleButNotTheRecDot) {
    for (float hud : {1.0f, 0.5f}) {
        Scene scene;
        scene.width = 320;
        scene.height = 180;
        scene.time = 0.7f;  // fract(0.8 t) >= 0.5: the dot at full strength
        scene.params = {{"HUD", hud}, {"Text_Size", 2.0f}};
        const Frame f = Render(scene);
        const HudGeometry g = GeometryOf(f, 2.0f);
        // Bottom-left corner mark, ink 0.7.
        EXPECT_NEAR(f.MaxAlphaIn(0, 0, 0.08f, 0.08f), 0.7f * hud, 1e-5f);
        // Inside the colour bar.
        EXPECT_NEAR(f.At(f.Column(f.Aspect() - 0.0715f), f.Row(0.2f))[3], hud, 1e-5f);
        // The REC dot keeps full strength.
        const float r = 0.22f * g.h;
        EXPECT_NEAR(f.MaxAlphaIn(g.RecDotX() - r, g.RecDotY() - r, g.RecDotX() + r, g.RecDotY() + r), 1.0f, 1e-5f);
    }
}

TEST_F(ThermalLookTest, RecDotBlinksWithPeriodOfOneAndAQuarterSeconds) {
    const struct {
        float time, strength;
    } cases[] = {{0.1f, 0.55f}, {0.7f, 1.0f}, {1.35f, 0.55f}, {1.95f, 1.0f}, {2.6f, 0.55f}, {3.2f, 1.0f}};
    for (const auto& c : cases) {
        Scene scene;
        scene.width = 320;
        scene.height = 180;
        scene.time = c.time;
        scene.params = {{"Text_Size", 2.0f}};
        const Frame f = Render(scene);
        const HudGeometry g = GeometryOf(f, 2.0f);
        const float r = 0.22f * g.h;
        EXPECT_NEAR(f.MaxAlphaIn(g.RecDotX() - r, g.RecDotY() - r, g.RecDotX() + r, g.RecDotY() + r), c.strength, 1e-5f)
            << "t = " << c.time;
    }
}

TEST_F(ThermalLookTest, MixZeroShowsTheInputAtTheHazeDisplacedCoordinate) {
    const float scanY = 0.95f;
    Scene scene;
    scene.time = TimeWithScanLineAt(scanY);
    scene.input = [](float u, float v) { return Rgba{u, v, 0.5f, 1}; };
    scene.params = {{"Mix", 0.0f}};  // the HUD stays on: Mix 0 hides it with the rest of the look
    const Frame f = Render(scene);
    const float t = scene.time;
    float largestShift = 0.0f;
    for (int y = 4; y < f.height - 4; ++y) {
        const float v = f.Py(y);
        if (!FarFromScanLine(v, scanY)) continue;
        for (int x = 4; x < f.width - 4; ++x) {
            const float u = (x + 0.5f) / f.width;
            const float dx = std::sin(55.0f * v - 4.0f * t) * 0.0012f + std::sin(23.0f * v + 2.3f * t) * 0.0008f;
            const float dy = std::sin(31.0f * u + 3.1f * t) * 0.0006f;
            const Rgba& px = f.At(x, y);
            ASSERT_EQ(px[3], 1.0f);
            // Noise scales all channels alike, so ratios to the constant blue give the coordinate.
            EXPECT_NEAR(0.5f * px[0] / px[2], u + dx, 5e-5f) << x << "," << y;
            EXPECT_NEAR(0.5f * px[1] / px[2], v + dy, 5e-5f) << x << "," << y;
            EXPECT_GE(px[2], 0.5f * kNoiseLow - 1e-4f);
            EXPECT_LE(px[2], 0.5f * kNoiseHigh + 1e-4f);
            largestShift = std::max(largestShift, std::fabs(dx));
        }
    }
    EXPECT_GT(largestShift, 0.001f);
    // The scan line still passes over the input picture.
    const int lineRow = f.Row(scanY);
    const float gain = 0.07f * std::exp(-std::pow((f.Py(lineRow) - scanY) * 40.0f, 2.0f));
    EXPECT_GT(gain, 0.05f);
    for (int x = 4; x < f.width - 4; ++x) EXPECT_GE(f.At(x, lineRow)[2], 0.5f * kNoiseLow + gain - 1e-4f) << x;
}

TEST_F(ThermalLookTest, EveryPixelIsValidPremultipliedColour) {
    const std::map<std::string, float> settings[] = {
        {},
        {{"Background", 0.3f}, {"Edge", 1.0f}, {"Contrast", 1.0f}},
        {{"Volume_3D", 1.0f}, {"Mix", 0.5f}, {"Text_Size", 3.0f}},
        {{"Studio_3D", 1.0f}, {"Scope", 0.0f}, {"HUD", 0.5f}},
        {{"Mask_Source", 1.0f}, {"Luma_Key", 0.5f}, {"Text_Size", 0.3f}, {"Mix", 0.0f}},
    };
    for (const auto& params : settings) {
        Scene scene;
        scene.time = TimeWithScanLineAt(0.45f);
        // Semi-transparent, over-bright colours: the guard must still hold.
        scene.input = [](float u, float v) {
            const float a = InPerson(u, v) ? 1.0f : 0.4f * u;
            return Rgba{a * (0.2f + 0.8f * v), a * u, a, a};
        };
        scene.field = PersonField;
        scene.params = params;
        scene.brandLines = 16;
        scene.blobs = {{{0.3f, 0.1f, 0.7f, 0.8f}, {1, 2, 0.2f, 1}}, {{0.0f, 0.5f, 0.2f, 1.0f}, {0.5f, 9, 0.1f, 1}}};
        const Frame f = Render(scene);
        for (const Rgba& px : f.pixels) {
            for (float c : px) ASSERT_TRUE(std::isfinite(c));
            ASSERT_GE(px[3], 0.0f);
            ASSERT_LE(px[3], 1.0f);
            for (int c = 0; c < 3; ++c) {
                ASSERT_GE(px[c], 0.0f);
                ASSERT_LE(px[c], px[3]) << "setting " << (&params - settings) << ", pixel " << (&px - f.pixels.data());
            }
        }
    }
}

// Length of the run of inked pixels in a column that contains row y0.
int InkedRun(const Frame& f, int x, int y0) {
    if (f.At(x, y0)[3] <= 0.0f) return 0;
    int lo = y0, hi = y0;
    while (lo > 0 && f.At(x, lo - 1)[3] > 0.0f) --lo;
    while (hi < f.height - 1 && f.At(x, hi + 1)[3] > 0.0f) ++hi;
    return hi - lo + 1;
}

TEST_F(ThermalLookTest, TextSizeScalesTheTextButNotTheCompassLetters) {
    Frame frames[2];
    const float sizes[2] = {1.0f, 2.0f};
    for (int i = 0; i < 2; ++i) {
        Scene scene;
        scene.width = 640;
        scene.height = 360;
        scene.params = {{"Text_Size", sizes[i]}};
        scene.brandLines = 16;
        frames[i] = Render(scene);
        const Frame& f = frames[i];
        const HudGeometry g = GeometryOf(f, sizes[i]);
        // The first left read-out line is a solid box one read-out height tall.
        const int run = InkedRun(f, f.Column(0.05f), f.Row(g.ReadoutTop() + 0.5f * g.ReadoutHeight()));
        EXPECT_NEAR(run, g.ReadoutHeight() * f.height, 1.0f) << "text size " << sizes[i];
    }
    const Frame& a = frames[0];
    const Frame& b = frames[1];
    int lettersInk = 0;
    a.ForEachIn(a.Aspect() / 2 - 0.15f, 0.074f, a.Aspect() / 2 + 0.15f, 0.074f + 0.9f * 0.021f, [&](int x, int y) {
        EXPECT_EQ(a.At(x, y)[3], b.At(x, y)[3]) << x << "," << y;
        if (a.At(x, y)[3] > 0.0f) ++lettersInk;
    });
    EXPECT_GT(lettersInk, 20);
}

// A host may send any number: every text divides by the text height, so values outside
// 0.3..3 draw as the nearest end of the range, and NaN as the smallest text.
TEST_F(ThermalLookTest, TextSizeOutsideItsRangeDrawsAsTheNearestEnd) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float sent, drawnAs;
    } cases[] = {{0.0f, 0.3f}, {-2.0f, 0.3f}, {nan, 0.3f}, {-inf, 0.3f}, {inf, 3.0f}, {1e30f, 3.0f}};
    const auto render = [](float textSize) {
        Scene scene;
        scene.params = {{"Text_Size", textSize}};
        scene.brandLines = 16;
        return Render(scene);
    };
    const Frame smallest = render(0.3f);
    const Frame largest = render(3.0f);
    for (const auto& c : cases) {
        const Frame f = render(c.sent);
        const Frame& expected = c.drawnAs < 1.0f ? smallest : largest;
        size_t differing = 0;
        for (size_t i = 0; i < f.pixels.size(); ++i) differing += f.pixels[i] != expected.pixels[i];
        EXPECT_EQ(differing, 0u) << "Text_Size " << c.sent << " against " << c.drawnAs;
    }
}

TEST_F(ThermalLookTest, TitleFrameSurroundsOnlyATitleWhileRuleAndMarkerAlwaysShow) {
    for (int lines : {0, 2}) {
        Scene scene;
        scene.width = 640;
        scene.height = 360;
        scene.params = {{"Text_Size", 2.0f}};
        scene.brandLines = lines;  // rows 0 and 1 three line heights wide, or no title at all
        const Frame f = Render(scene);
        const HudGeometry g = GeometryOf(f, 2.0f);
        const float cx = f.Aspect() / 2, ty = 1.0f - 0.05f - g.h, ry = ty - 1.6f * g.h, px = f.OnePixel();
        // Left side of the frame 0.4 h outside the wider line; where it would stand around no text.
        const float tw = lines > 0 ? 3.0f * g.h : 0.0f;
        const float side = cx - (0.5f * tw + 0.4f * g.h);
        const float frame = f.MaxAlphaIn(side - 2 * px, ty - 0.5f * g.h, side + 2 * px, ty + 0.5f * g.h);
        // An anti-aliased line 1.2 px either side of its centre: some pixel is mostly on it.
        if (lines > 0) {
            EXPECT_GT(frame, 0.8f);
        } else {
            EXPECT_EQ(frame, 0.0f);
        }
        EXPECT_NEAR(f.MaxAlphaIn(cx - 0.07f, ry - px, cx + 0.07f, ry + px), 0.8f, 1e-5f) << "dotted rule";
        EXPECT_EQ(f.MaxAlphaIn(cx - px, ry - 0.016f, cx + px, ry - 0.014f), 1.0f) << "marker";
    }
}

TEST_F(ThermalLookTest, ColourScaleIsABarOfThePaletteAtItsPlace) {
    Scene scene;
    scene.width = 640;
    scene.height = 360;
    scene.time = TimeWithScanLineAt(0.7f);
    const Frame f = Render(scene);
    const float x0 = f.Aspect() - 0.075f, y0 = 0.1f, margin = 1e-4f;
    const float x1 = x0 + 0.007f, y1 = y0 + 0.2f;
    int inside = 0;
    f.ForEachIn(x0 + margin, y0 + margin, x1 - margin, y1 - margin, [&](int x, int y) {
        EXPECT_EQ(f.At(x, y)[3], 1.0f);
        EXPECT_NOISE_FACTOR(f.At(x, y), Ironbow((f.Py(y) - y0) / 0.2f), 1.0f, x << "," << y);
        ++inside;
    });
    EXPECT_GE(inside, 2 * 70);
    // One pixel beyond each edge nothing is drawn.
    const float px = f.OnePixel();
    for (const std::array<float, 4>& ring :
         {std::array<float, 4>{x0 - px, y0, x0 - margin, y1}, std::array<float, 4>{x1 + margin, y0, x1 + px, y1},
          std::array<float, 4>{x0, y0 - px, x1, y0 - margin}, std::array<float, 4>{x0, y1 + margin, x1, y1 + px}})
        EXPECT_EQ(f.MaxAlphaIn(ring[0], ring[1], ring[2], ring[3]), 0.0f);
}

TEST_F(ThermalLookTest, HeadBracketHalfSizeIsClamped) {
    const struct {
        const char* what;
        Rgba box;
        float halfSize;
    } cases[] = {
        {"tiny box", {0.5f, 0.5f, 0.51f, 0.51f}, 0.015f},
        {"huge box", {0.05f, 0.05f, 0.95f, 0.95f}, 0.06f},
        {"tall box: 0.2 of the width", {0.3f, 0.1f, 0.42f, 0.9f}, 0.2f * 0.12f * 640.0f / 360.0f},
        {"wide box: 0.085 of the height", {0.2f, 0.3f, 0.8f, 0.8f}, 0.085f * 0.5f},
    };
    Scene empty;
    empty.width = 640;
    empty.height = 360;
    const Frame without = Render(empty);
    for (const auto& c : cases) {
        Scene scene = empty;
        scene.blobs = {{c.box, {1, 3, 0.1f, 1}}};
        const Frame f = Render(scene);
        const float hw = std::clamp(c.halfSize, 0.015f, 0.06f);
        const float cx = (c.box[0] + c.box[2]) * 0.5f * f.Aspect();
        const float cy = c.box[3] - 1.05f * hw;
        // Bracket pixels are those the body changed, left of the bracket's centre (the
        // temperature stands to its right).
        float top = -1, bottom = 2, left = 1e9f;
        without.ForEachIn(cx - 0.1f, cy - 0.1f, cx, cy + 0.1f, [&](int x, int y) {
            if (f.At(x, y)[3] == without.At(x, y)[3]) return;
            top = std::max(top, f.Py(y));
            bottom = std::min(bottom, f.Py(y));
            left = std::min(left, f.Px(x));
        });
        const float lw = 1.2f * f.OnePixel(), tol = 1.5f * f.OnePixel();
        EXPECT_NEAR(top, cy + hw + lw, tol) << c.what;
        EXPECT_NEAR(bottom, cy - hw - lw, tol) << c.what;
        EXPECT_NEAR(left, cx - hw - lw, tol) << c.what;
    }
}

TEST_F(ThermalLookTest, OnlyVisibleCountedBodiesDraw) {
    const Blob body = {{0.3f, 0.2f, 0.6f, 0.9f}, {1, 4, 0.1f, 3}};
    Blob faint = body;
    faint.info[0] = 0.019f;
    Blob dim = body;
    dim.info[0] = 0.03f;
    const struct {
        const char* what;
        std::vector<Blob> blobs;
        int count;
        bool draws;
    } cases[] = {
        {"alpha below 0.02", {faint}, 1, false},
        {"alpha just above", {dim}, 1, true},
        {"entry beyond blobCount", {body}, 0, false},
        {"counted body", {body}, 1, true},
    };
    const Frame without = Render(Scene{});
    for (const auto& c : cases) {
        Scene scene;
        scene.blobs = c.blobs;
        scene.blobCount = c.count;
        const Frame f = Render(scene);
        bool differs = false;
        for (size_t i = 0; i < f.pixels.size() && !differs; ++i) differs = f.pixels[i] != without.pixels[i];
        EXPECT_EQ(differs, c.draws) << c.what;
    }
}

// Small frames against stored pictures, rewritten from the current output with
// NX7_UPDATE_GOLDENS=1, within the golden tolerance.
void ExpectMatchesGolden(const std::string& name, const golden::Image& actual) {
    const std::string path = golden::PathOf(name);
    if (golden::UpdateRequested()) {
        ASSERT_TRUE(golden::WritePng(path, actual)) << path;
        std::printf("wrote %s\n", path.c_str());
        return;
    }
    golden::Image expected;
    ASSERT_TRUE(golden::ReadPng(path, expected)) << path << " (NX7_UPDATE_GOLDENS=1 writes it)";
    ASSERT_EQ(expected.width, actual.width) << name;
    ASSERT_EQ(expected.height, actual.height) << name;
    const golden::Difference d = golden::Compare(actual, expected, golden::kStepLimit);
    EXPECT_LE(d.fractionAbove, golden::kMaxFractionAbove) << name << ": largest difference " << d.largest;
    EXPECT_LE(d.mean, golden::kMaxMean) << name;
}

golden::Image EightBit(const Frame& f) {
    golden::Image image{f.width, f.height, {}};
    image.rgba.reserve(f.pixels.size() * 4);
    for (int y = f.height - 1; y >= 0; --y)
        for (int x = 0; x < f.width; ++x)
            for (float v : f.At(x, y)) image.rgba.push_back(uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)));
    return image;
}

// The look on its own: fixed time, inputs, field, text rows and bodies fed directly.
TEST_F(ThermalLookTest, GoldenFrames) {
    const struct {
        const char* name;
        std::map<std::string, float> params;
    } cases[] = {
        {"thermal_default", {}},
        {"thermal_background_contrast",
         {{"Background", 1.0f}, {"Contrast", 0.8f}, {"Edge", 1.0f}, {"Text_Size", 1.5f}}},
        {"thermal_volume_mix_hud", {{"Volume_3D", 1.0f}, {"Mix", 0.6f}, {"HUD", 0.5f}, {"Background", 0.5f}}},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.width = 320;
        scene.height = 180;
        scene.time = 2.0f;
        scene.input = PersonInput;
        scene.field = PersonField;
        scene.params = c.params;
        scene.brandLines = 16;
        scene.blobs = {{{0.32f, 0.1f, 0.68f, 0.8f}, {1, 7, 0.2f, 2}},
                       {{0.05f, 0.3f, 0.15f, 0.5f}, {0.6f, 11, 0.02f, 1}}};
        ExpectMatchesGolden(c.name, EightBit(Render(scene)));
    }
}

// The built plugin as a host runs it: the demo scene at 30 fps up to 3 s of host time, with the
// frame clock on the host time, so the fields, the tracker and the smoothing always reach the
// same state.
host::Picture PluginFrame(const std::vector<std::pair<std::string, std::string>>& settings, int framesBefore) {
    const ScopedEnvironment demoClock("FX_DEMO_CLOCK", "1");  // read when the plugin is loaded
    host::LoadedPlugin plugin(NX7_PLUGIN_PATH);
    host::PluginInstance instance(plugin, 320, 180);
    for (const auto& [name, value] : settings) instance.Set(name, value);
    render::DemoScene scene(320, 180);
    host::Picture picture;
    for (int frame = framesBefore; frame >= 0; --frame) {
        const double seconds = 3.0 - frame / 30.0;
        instance.SetTime(seconds);
        picture = instance.Process(scene.Frame(seconds));
    }
    instance.Close();
    return picture;
}

// The whole effect through the frame pipeline: the same host time gives the same frame.
TEST_F(ThermalLookTest, PluginGoldenFrames) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
    } cases[] = {
        {"plugin_demo_default", {}},
        {"plugin_demo_person_volume",
         {{"Scope", "1"}, {"Volume_3D", "0.8"}, {"Background", "0.4"}, {"Text_Size", "1.6"}}},
    };
    for (const auto& c : cases) {
        const host::Picture p = PluginFrame(c.settings, 3);
        ExpectMatchesGolden(c.name, golden::Image{int(p.width), int(p.height), p.rgba});
    }
}

// The brand texture and logo live on units 13 and 14. Whatever the host leaves bound there must
// never reach the picture: the pipeline binds its own textures on those units, or the brand
// functions do not sample them (no text lines, no logo loaded).
TEST_F(ThermalLookTest, HostTexturesOnTheBrandUnitsNeverShow) {
    const std::vector<std::pair<std::string, std::string>> settings = {{"Text_Size", "2"}, {"Logo_Place", "Center"}};
    const host::Picture clean = PluginFrame(settings, 1);
    FloatTexture ink(4, 4, [](float, float) { return Rgba{1, 1, 1, 1}; });
    for (GLuint unit : {13u, 14u}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, ink.Id());
    }
    glActiveTexture(GL_TEXTURE0);
    const host::Picture withInk = PluginFrame(settings, 1);
    for (GLuint unit : {13u, 14u}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    ASSERT_EQ(clean.rgba.size(), withInk.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < clean.rgba.size(); ++i) differing += clean.rgba[i] != withInk.rgba[i];
    EXPECT_EQ(differing, 0u);
}

// A sampler object bound on a unit overrides the filtering and wrapping of any texture there.
// Whatever sampler the host leaves bound, on any unit, must neither reach the picture (the
// fields, the input and the tracking need their own linear, clamped sampling) nor be taken
// away: the host checks after every call that each unit still holds its sampler.
TEST_F(ThermalLookTest, HostSamplerObjectsChangeNothing) {
    const std::vector<std::pair<std::string, std::string>> settings = {{"Text_Size", "2"}};
    const host::Picture clean = PluginFrame(settings, 1);
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    for (GLint unit = 0; unit < units; ++unit) glBindSampler(GLuint(unit), sampler);
    const host::Picture sampled = PluginFrame(settings, 1);
    for (GLint unit = 0; unit < units; ++unit) {
        GLint bound = 0;
        glActiveTexture(GL_TEXTURE0 + GLenum(unit));
        glGetIntegerv(GL_SAMPLER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), sampler) << "unit " << unit;
        glBindSampler(GLuint(unit), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDeleteSamplers(1, &sampler);
    ASSERT_EQ(clean.rgba.size(), sampled.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < clean.rgba.size(); i += 4)
        differing += !std::equal(&clean.rgba[i], &clean.rgba[i] + 4, &sampled.rgba[i]);
    EXPECT_EQ(differing, 0u) << "pixels changed by the host's sampler";
}

}  // namespace
