// The GPU reduction of a field to its cell grid against the CPU sums it replaced, on the same
// half-float fields: every cell mean equal bit for bit, hence the same detections at any
// threshold, including thresholds equal to a cell's mean.
#include "../unit/CellMeansReference.h"
#include "FieldTexels.h"
#include "ffgl/gl/GlewLoader.h"
#include "ffgl/gl/ScreenQuad.h"
#include "host/EglContext.h"
#include "host/GlStateSnapshot.h"
#include "tracking/BlobDetector.h"
#include "tracking/BlobTrack.h"
#include "tracking/CellMeansPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Texel values of very different magnitudes (down to half-float subnormals), so that how a
// cell's 16 values are grouped changes the float sum; and patches around 0.5 so that many
// cell means land on or next to the threshold.
std::vector<float> MixedField(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> octave(0, 26);
    std::vector<float> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                const bool patch = ((x / 8 + y / 8 + c) % 3) == 0;
                const float value =
                    patch ? 0.5f + (unit(random) - 0.5f) * 0.004f : unit(random) * std::ldexp(1.0f, -octave(random));
                rgba[(static_cast<size_t>(y) * width + x) * 4 + c] = value;
            }
    return rgba;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameDetections(const std::vector<BlobDetection>& gpu, const std::vector<BlobDetection>& cpu) {
    ASSERT_EQ(gpu.size(), cpu.size());
    for (size_t i = 0; i < gpu.size(); ++i) {
        EXPECT_EQ(gpu[i].x0, cpu[i].x0) << "#" << i;
        EXPECT_EQ(gpu[i].y0, cpu[i].y0) << "#" << i;
        EXPECT_EQ(gpu[i].x1, cpu[i].x1) << "#" << i;
        EXPECT_EQ(gpu[i].y1, cpu[i].y1) << "#" << i;
        EXPECT_EQ(gpu[i].area, cpu[i].area) << "#" << i;
    }
}

TEST(CellMeansPass, EqualsTheCpuSumsBitForBitAndGivesTheSameDetections) {
    host::EglContext context;
    ASSERT_TRUE(ffgl::InitGlewOnce());
    ffgl::ScreenQuad quad;
    ASSERT_TRUE(quad.Initialise());
    CellMeansPass pass;
    ASSERT_TRUE(pass.Compile());

    const struct {
        int width, height, channel;
    } cases[] = {{480, 270, 0}, {480, 270, 3}, {43, 18, 0}, {16, 4, 3}, {480, 16, 0}};
    unsigned seed = 7u;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", channel " +
                     std::to_string(c.channel));
        ffgl::OffscreenTarget field;
        ASSERT_TRUE(field.Create(c.width, c.height, GL_RGBA16F));
        UploadTexels(field, MixedField(c.width, c.height, seed++));
        // What the CPU used to get: the field as stored, read back as floats.
        const CellGrid cpu = CellMeansOf(DownloadTexels(field), c.width, c.height, c.channel);

        // Everything but the viewport, which the caller sets back, is left as it was.
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const host::GlStateSnapshot before = host::GlStateSnapshot::Capture();
        const ffgl::OffscreenTarget* cells = pass.Draw(quad, field, c.channel);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        EXPECT_EQ(before.Differences(host::GlStateSnapshot::Capture(), true), "") << "GL state";
        ASSERT_NE(cells, nullptr);
        ASSERT_EQ(cells->Width(), cpu.cols);
        ASSERT_EQ(cells->Height(), cpu.rows);

        const std::vector<float> texels = DownloadTexels(*cells);
        std::vector<float> gpu(cpu.means.size());
        int different = 0;
        for (size_t i = 0; i < gpu.size(); ++i) {
            gpu[i] = texels[i * 4];
            if (!SameBits(gpu[i], cpu.means[i]) && ++different <= 5)
                ADD_FAILURE() << "cell " << i << ": gpu " << gpu[i] << " cpu " << cpu.means[i];
        }
        EXPECT_EQ(different, 0);

        std::vector<float> thresholds = {0.02f, 0.25f, 0.5f, 0.75f};
        thresholds.push_back(cpu.means[cpu.means.size() / 2]);  // a cell exactly at the threshold
        for (const float threshold : thresholds) {
            BlobDetector onGpu, onCpu;
            ExpectSameDetections(onGpu.Detect(gpu, cpu.cols, cpu.rows, threshold, kMaxBlobs),
                                 onCpu.Detect(cpu.means, cpu.cols, cpu.rows, threshold, kMaxBlobs));
        }
        field.Release();
    }
    pass.Release();
    quad.Release();
}

}  // namespace
