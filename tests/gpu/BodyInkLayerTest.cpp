// The tracked bodies' ink is drawn only over a quad per body, yet the HUD layer's green channel
// then holds what the look's body strokes give over the whole frame: random bodies (tiny, huge, inverted, off screen,
// faint), text sizes in and out of range, frame sizes and picture parts, against the same fragment text drawn over
// every pixel. The quads cover every inked pixel with room to spare; inside them the values agree but for the odd
// stroke-edge pixel, where the quad's interpolated position rounds differently from the whole frame's.
#include "ShaderDrawRig.h"
#include "embedded/EmbeddedResource.h"
#include "ffgl/gl/ScopedBindings.h"
#include "plugin/BodyInkLayer.h"
#include "plugin/IMAG_FLIR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

struct InkCase {
    int width;
    int height;
    float maxU;
    float maxV;
    float textSize;
    float time;
    BlobUniforms blobs;
};

BlobUniforms RandomBodies(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> around(-0.3f, 1.3f);
    BlobUniforms blobs;
    blobs.count = std::uniform_int_distribution<int>(1, kMaxBlobs)(random);
    for (int i = 0; i < blobs.count; ++i) {
        float* box = blobs.box + i * 4;
        const float x = around(random), y = around(random);
        const float size =
            unit(random) < 0.3f ? 0.01f * unit(random) : unit(random);  // some below the smallest bracket
        box[0] = x;
        box[1] = y;
        box[2] = x + size * (unit(random) < 0.1f ? -1.0f : 1.0f);  // now and then inverted
        box[3] = y + size * (0.5f + 2.0f * unit(random));
        float* info = blobs.info + i * 4;
        info[0] = unit(random) < 0.15f ? 0.015f : unit(random);  // alpha: some too faint to draw
        info[1] = float(i + 1);                                  // id
        info[2] = size * size;
        info[3] = unit(random);
    }
    return blobs;
}

// A layer like the HUD's, its red channel holding `red` everywhere, its green empty.
class Layer {
public:
    Layer(int width, int height, float red) {
        EXPECT_TRUE(target_.Create(width, height, GL_RG32F));
        ffgl::ScopedFramebufferBinding binding(target_.Fbo());
        const GLfloat clear[4] = {red, 0.0f, 0.0f, 0.0f};
        glClearBufferfv(GL_COLOR, 0, clear);
    }
    ~Layer() { target_.Release(); }
    const ffgl::OffscreenTarget& Target() const { return target_; }
    std::vector<float> Channel(GLenum channel) const {
        std::vector<float> values(size_t(target_.Width()) * size_t(target_.Height()));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.Fbo());
        glReadPixels(0, 0, target_.Width(), target_.Height(), channel, GL_FLOAT, values.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return values;
    }

private:
    ffgl::OffscreenTarget target_;
};

// Where the bodies' quads cover the frame: 1 inside a quad, 0 outside.
class QuadCoverage {
public:
    bool Build() {
        return program_.Compile(std::string(embedded::Resource("plugin/BodyInkVertex.glsl")),
                                "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n");
    }
    ffgl::ShaderProgram& Program() { return program_; }
    std::vector<float> Draw(const ffgl::ScreenQuad& quad, int width, int height, int bodies) {
        if (target_.Width() != width || target_.Height() != height) {
            EXPECT_TRUE(target_.Create(width, height, GL_R32F));
        }
        std::vector<float> covered(size_t(width) * height);
        ffgl::ScopedFramebufferBinding binding(target_.Fbo());
        glViewport(0, 0, width, height);
        const GLfloat zero[4] = {};
        glClearBufferfv(GL_COLOR, 0, zero);
        {
            ffgl::ScopedProgramBinding use(program_.Handle());
            quad.DrawInstanced(bodies);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.Fbo());
        glReadPixels(0, 0, width, height, GL_RED, GL_FLOAT, covered.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return covered;
    }
    ~QuadCoverage() {
        program_.Release();
        target_.Release();
    }

private:
    ffgl::ShaderProgram program_;
    ffgl::OffscreenTarget target_;
};

// Whether every pixel within `reach` pixels of (x, y) is covered.
bool CoveredAround(const std::vector<float>& covered, int width, int height, int x, int y, int reach) {
    for (int j = std::max(0, y - reach); j <= std::min(height - 1, y + reach); ++j)
        for (int i = std::max(0, x - reach); i <= std::min(width - 1, x + reach); ++i)
            if (covered[size_t(j) * width + i] != 1.0f) return false;
    return true;
}

TEST(BodyInkLayer, QuadsHoldTheBodiesInkOfTheWholeFrame) {
    IMAG_FLIR effect;
    ShaderDrawRig everywhere;  // the bodies' fragment text on every pixel
    ASSERT_TRUE(everywhere.Initialise(effect.GetVertexShader(), effect.BodyInkFragmentSource()));
    BodyInkLayer layer;
    ASSERT_TRUE(layer.Build(effect.BodyInkFragmentSource()));
    QuadCoverage quads;
    ASSERT_TRUE(quads.Build());

    std::mt19937 random(2024);
    std::vector<InkCase> cases;
    const float textSizes[] = {1.0f, 0.3f, 3.0f, 0.1f, 7.0f, std::numeric_limits<float>::quiet_NaN()};
    const int sizes[][2] = {{160, 90}, {97, 233}, {320, 180}, {1, 1}};
    for (int k = 0; k < 36; ++k) {
        const bool cropped = k % 3 == 2;  // the picture in part of a larger texture
        cases.push_back({sizes[k % 4][0], sizes[k % 4][1], cropped ? 0.75f : 1.0f, cropped ? 0.6f : 1.0f,
                         textSizes[k % 6], 0.5f + 3.0f * float(k), RandomBodies(random)});
    }

    uint64_t inked = 0;
    uint64_t differing = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        const InkCase& c = cases[k];
        SCOPED_TRACE(::testing::Message() << "case " << k << ": " << c.width << " x " << c.height << ", "
                                          << c.blobs.count << " bodies, Text_Size " << c.textSize);
        const FXBase::MainDraw draw{float(c.width), float(c.height), c.maxU, c.maxV};
        const auto setUniforms = [&](ffgl::ShaderProgram& p) {
            p.SetFloat("Text_Size", c.textSize);
            p.SetFloat("time", c.time);
            p.SetVec2("resolution", draw.width, draw.height);
            p.SetVec2("maxUV", draw.maxU, draw.maxV);
            BlobFX::SendBlobUniforms(p, c.blobs);
        };
        setUniforms(everywhere.Program());
        const std::vector<Rgba> expected = everywhere.Draw(c.width, c.height);
        setUniforms(quads.Program());
        const std::vector<float> covered = quads.Draw(everywhere.Quad(), c.width, c.height, c.blobs.count);

        const Layer hud(c.width, c.height, 0.25f);
        layer.Prepare(hud.Target(), true, everywhere.Quad(), draw, c.blobs, setUniforms);
        const std::vector<float> ink = hud.Channel(GL_GREEN);
        ASSERT_EQ(ink.size(), expected.size());
        for (float red : hud.Channel(GL_RED)) ASSERT_EQ(red, 0.25f) << "the static strokes stay as they were";
        int uncovered = 0;
        for (size_t i = 0; i < ink.size(); ++i) {
            const int x = int(i % size_t(c.width)), y = int(i / size_t(c.width));
            if (expected[i][1] > 0.0f) {
                ++inked;
                if (!CoveredAround(covered, c.width, c.height, x, y, 2) && ++uncovered <= 3)
                    ADD_FAILURE() << "ink at " << x << ", " << y << " is not two pixels inside a quad";
            }
            if (ink[i] != expected[i][1]) ++differing;
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    EXPECT_GT(inked, 2000u) << "the cases draw brackets and labels";
    EXPECT_LE(differing * 200, inked) << differing << " of " << inked << " inked pixels differ";
    layer.Release();
}

// Bodies gone leave no ink behind: their quads are cleared the next frame, unless the layer says
// it is cleared already; with none drawn before and none now, nothing is drawn.
TEST(BodyInkLayer, BodiesGoneLeaveNoInk) {
    IMAG_FLIR effect;
    ShaderDrawRig rig;
    ASSERT_TRUE(rig.Initialise(effect.GetVertexShader(), effect.BodyInkFragmentSource()));
    BodyInkLayer layer;
    ASSERT_TRUE(layer.Build(effect.BodyInkFragmentSource()));
    const FXBase::MainDraw draw{64.0f, 36.0f, 1.0f, 1.0f};
    const Layer hud(64, 36, 0.25f);
    const auto none = [](ffgl::ShaderProgram&) {};
    const auto inked = [&] {
        int count = 0;
        for (float ink : hud.Channel(GL_GREEN)) count += ink > 0.0f;
        return count;
    };
    BlobUniforms blobs;
    blobs.count = 1;
    blobs.box[0] = 0.3f;
    blobs.box[1] = 0.2f;
    blobs.box[2] = 0.6f;
    blobs.box[3] = 0.9f;
    blobs.info[0] = 1.0f;
    layer.Prepare(hud.Target(), true, rig.Quad(), draw, blobs, none);
    EXPECT_GT(inked(), 10) << "the body draws its bracket";
    EXPECT_EQ(layer.Draws(), 1u);
    for (int count : {0, -3}) {
        blobs.count = count;
        layer.Prepare(hud.Target(), false, rig.Quad(), draw, blobs, none);
        EXPECT_EQ(inked(), 0) << count << " bodies";
    }
    EXPECT_EQ(layer.Draws(), 1u) << "nothing is drawn for no bodies";
    for (float red : hud.Channel(GL_RED)) ASSERT_EQ(red, 0.25f) << "the static strokes stay as they were";
    layer.Release();
}

}  // namespace
