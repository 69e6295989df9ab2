#include "framework/FieldGrid.h"
#include "framework/PixelBudget.h"
#include "framework/RenderScale.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// GL 4.1 guarantees at least this GL_MAX_TEXTURE_SIZE.
constexpr int kLeastMaxTextureSize = 16384;

struct GridCase {
    uint32_t w, h;
    int maxTextureSize;
    fx::GridSize expected;
};

TEST(FieldGrid, FollowsViewportAspectWithinTextureLimit) {
    const GridCase cases[] = {
        {1920, 1080, kLeastMaxTextureSize, {480, 270}},
        {100, 1000, kLeastMaxTextureSize, {480, 4800}},
        {4000, 10, kLeastMaxTextureSize, {480, 16}},    // minimum height
        {0, 0, kLeastMaxTextureSize, {480, 480}},       // sides taken as at least 1
        {1000, 281, kLeastMaxTextureSize, {480, 135}},  // 134.88 rounds up
        {960, 1, kLeastMaxTextureSize, {480, 16}},
        {1280, 720, kLeastMaxTextureSize, {480, 270}},
        {3, 1, kLeastMaxTextureSize, {480, 160}},
        {8192, 16, kLeastMaxTextureSize, {480, 16}},
        // Taller than the limit: the long side is the limit, the short side follows the aspect.
        {16, 8192, kLeastMaxTextureSize, {32, 16384}},   // 480 x 245760 otherwise
        {32, 1200, kLeastMaxTextureSize, {437, 16384}},  // 436.9
        {32, 1200, 8192, {218, 8192}},                   // 218.45
        {1, 8192, kLeastMaxTextureSize, {16, 16384}},    // 2 wide by the aspect: minimum width
        {1, 1, 256, {256, 256}},                         // a limit below the width shrinks it too
        {1920, 1080, 256, {256, 144}},
        {480, 7680, 7680, {480, 7680}},  // exactly at the limit: unchanged
    };
    for (const auto& c : cases) {
        const fx::GridSize grid = fx::FieldGridFor(c.w, c.h, c.maxTextureSize);
        EXPECT_EQ(grid, c.expected) << c.w << "x" << c.h << " limit " << c.maxTextureSize << ": " << grid.width << "x"
                                    << grid.height;
    }
}

TEST(FieldGrid, HalvesRoundAwayFromZero) {
    // 33 x 480 / 960 = 16.5
    EXPECT_EQ(fx::FieldGridFor(960, 33, kLeastMaxTextureSize).height, 17);
    // Over the limit: 1000 x 33 / 2000 = 16.5 on the short side.
    EXPECT_EQ(fx::FieldGridFor(33, 2000, 1000), (fx::GridSize{17, 1000}));
}

TEST(FieldGrid, TexelIsOneOverGrid) {
    const fx::TexelSize texel = fx::FieldTexelOf({480, 270});
    EXPECT_FLOAT_EQ(texel.x, 0.0020833334f);
    EXPECT_FLOAT_EQ(texel.y, 1.0f / 270.0f);
}

struct ScaleCase {
    float option;
    int w, h;
    float expected;
};

TEST(RenderScale, OptionsAndAutomaticRule) {
    const ScaleCase cases[] = {
        {0, 3840, 2160, 1.0f},  // sqrt(1) is not below 0.92
        {0, 7680, 4320, 0.5f},    {0, 1920, 1080, 1.0f},
        {0, 1, 1, 1.0f},  // too few pixels for the rule
        {0, 0, 0, 1.0f},          {0, 4000, 2500, static_cast<float>(std::sqrt(8294400.0 / 1e7))},  // 0.9107: acts
        {0, 4000, 2200, 1.0f},  // 0.971: not worth it
        {1, 7680, 4320, 1.0f},    {2, 100, 100, 0.75f},
        {3, 100, 100, 0.5f},      {2.6f, 100, 100, 0.5f},  // rounded to the nearest option
        {1.4f, 7680, 4320, 1.0f}, {7, 7680, 4320, 0.5f},   // unknown option: automatic
        {-1, 100, 100, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(fx::RenderScaleFor(c.option, c.w, c.h), c.expected) << c.option << " " << c.w << "x" << c.h;
}

TEST(RenderScale, ScaledSizeRoundsAndKeepsSixteen) {
    EXPECT_EQ(fx::ScaledRenderSize(1920, 1080, 0.5f), (fx::GridSize{960, 540}));
    EXPECT_EQ(fx::ScaledRenderSize(1001, 3, 0.5f), (fx::GridSize{501, 16}));  // 500.5 rounds away from zero
    EXPECT_EQ(fx::ScaledRenderSize(20, 20, 0.75f), (fx::GridSize{16, 16}));
    EXPECT_EQ(fx::ScaledRenderSize(7680, 4320, 0.5f), (fx::GridSize{3840, 2160}));
}

TEST(PixelBudget, ShrinksUniformlyToBudget) {
    EXPECT_EQ(fx::BudgetedSize(1920, 1080, fx::kHistoryPixelBudget), (fx::GridSize{1920, 1080}));
    EXPECT_EQ(fx::BudgetedSize(3840, 2160, fx::kHistoryPixelBudget), (fx::GridSize{1920, 1080}));
    EXPECT_EQ(fx::BudgetedSize(2, 3, fx::kHistoryPixelBudget), (fx::GridSize{8, 8}));
    // 10000 x 4 -> 10000 x 8 = 80000 over 4096: factor 0.2263 -> 2262 x 1 -> at least 8.
    EXPECT_EQ(fx::BudgetedSize(10000, 4, 4096), (fx::GridSize{2262, 8}));
    const fx::GridSize big = fx::BudgetedSize(4000, 3000, 1036800);
    EXPECT_LE(static_cast<double>(big.width) * big.height, 1036800.0);
    EXPECT_EQ(big, (fx::GridSize{1175, 881}));  // truncated toward zero
}

}  // namespace
