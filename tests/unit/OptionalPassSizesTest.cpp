// Sizes of the optional passes' targets, and what EnableHistory, EnablePre and EnableState
// make of values outside their limits.
#include "framework/FXBase.h"
#include "framework/OptionalPassSizes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(OptionalPassSizes, EchoAndStateFollowTheViewportWithinTheirBudget) {
    struct Case {
        int w, h;
        float scale;
        fx::GridSize size;
    };
    const Case cases[] = {
        {64, 36, 0.5f, {32, 18}}, {1001, 3, 0.5f, {501, 8}},  // 500.5 rounds away from zero; sides stay at least 8
        {64, 36, 0.001f, {8, 8}},                             // a scale that rounds to nothing
        {64, 36, 0.0f, {8, 8}},   {3840, 2160, 1.0f, {1920, 1080}},  // the 1920 x 1080 budget
    };
    for (const Case& c : cases)
        EXPECT_EQ(fx::ViewportTargetSize(c.w, c.h, c.scale), c.size) << c.w << "x" << c.h << " at " << c.scale;
}

TEST(OptionalPassSizes, PreIsAtLeast720HighUnlessTheOutputIsLower) {
    const fx::PreSizing half{0.5f, 1036800, {}};
    // 1080 high at scale 0.5 would be 540: raised to 720, the width in proportion.
    EXPECT_EQ(fx::PreSize({1920, 1080}, 1080, half), (fx::GridSize{1280, 720}));
    // Outputs of 720 or less get a full-size pre-pass.
    EXPECT_EQ(fx::PreSize({1067, 600}, 600, half), (fx::GridSize{1067, 600}));
    EXPECT_EQ(fx::PreSize({64, 36}, 36, half), (fx::GridSize{64, 36}));
    // A render height raised to its minimum of 16 counts as the lower one it was.
    EXPECT_EQ(fx::PreSize({1000, 16}, 3, half), (fx::GridSize{1000, 16}));
    // Above 1440 the scale itself gives more than 720.
    EXPECT_EQ(fx::PreSize({3840, 2160}, 2160, half), (fx::GridSize{1357, 763}));  // 1920 x 1080 over budget
    EXPECT_EQ(fx::PreSize({3840, 2160}, 2160, {0.5f, 8000000, {}}), (fx::GridSize{1920, 1080}));
    // A scale that rounds to nothing still gives a pre-pass of at least 8 x 8.
    EXPECT_EQ(fx::PreSize({4000, 4}, 2, {0.0f, 4096, {}}), (fx::GridSize{1431, 8}));
    // A fixed size is used as it is.
    EXPECT_EQ(fx::PreSize({1920, 1080}, 1080, {0.5f, 4096, {300, 7}}), (fx::GridSize{300, 7}));
}

class OptionalEffect : public FXBase {
public:
    using FXBase::EnableHistory;
    using FXBase::EnablePre;
    using FXBase::EnableState;
};

TEST(OptionalPassSettings, ValuesOutsideTheLimitsAreClamped) {
    struct History {
        int count;
        float interval;
        int keptCount;
        float keptInterval;
    };
    const History histories[] = {{7, 0.1f, 4, 0.1f}, {0, 0.0f, 1, 0.02f}, {-3, -1.0f, 1, 0.02f}, {2, NAN, 2, 0.1f}};
    for (const History& h : histories) {
        OptionalEffect effect;
        effect.EnableHistory(h.count, 0.5f, h.interval);
        EXPECT_EQ(effect.OptionalPasses().historyCount, h.keptCount) << h.count;
        EXPECT_FLOAT_EQ(effect.OptionalPasses().historyInterval, h.keptInterval) << h.interval;
    }

    OptionalEffect pre;
    pre.EnablePre(-2.0f, 100, 640, 0);  // a fixed size needs both sides
    EXPECT_EQ(pre.OptionalPasses().preScale, 0.0f);
    EXPECT_EQ(pre.OptionalPasses().preBudget, 4096);
    EXPECT_EQ(pre.OptionalPasses().preFixedWidth, 0);
    EXPECT_EQ(pre.OptionalPasses().preFixedHeight, 0);
    pre.EnablePre(NAN, 5000, 640, 360);
    EXPECT_EQ(pre.OptionalPasses().preScale, 0.5f);
    EXPECT_EQ(pre.OptionalPasses().preFixedWidth, 640);
    EXPECT_EQ(pre.OptionalPasses().preFixedHeight, 360);

    OptionalEffect state;
    state.EnableState(1e30f, 0);
    EXPECT_EQ(state.OptionalPasses().stateScale, 16.0f);
    EXPECT_EQ(state.OptionalPasses().stateIterations, 1);
}

}  // namespace
