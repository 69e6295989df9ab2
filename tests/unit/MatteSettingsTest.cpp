// NX7 Alpha's parameter rules: unsound host values, the matte's window and the smoothing rates.
#include "matte/MatteSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using matte::MatteSettings;
using matte::RawSettings;

// Compares false with everything, so a plain range check built from < and > would let it pass
// through unnoticed.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(MatteSettings, NotANumberFallsBackToEveryDefault) {
    // One NaN for each of the nine settings, so no field can escape the check by keeping its
    // default.
    const RawSettings nan{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    const MatteSettings s = matte::SanitiseSettings(nan);
    // Most fields are compared with a sanitised default set instead of fixed numbers, so the test
    // survives a change of those defaults. Reach, people and the window are pinned to their actual
    // values.
    const MatteSettings d = matte::SanitiseSettings(RawSettings{});
    EXPECT_EQ(s.reach, matte::Reach::WholeBody);
    EXPECT_EQ(s.people, 4);
    EXPECT_EQ(s.model, d.model);
    EXPECT_FLOAT_EQ(s.windowLow, d.windowLow);
    EXPECT_FLOAT_EQ(s.windowHigh, d.windowHigh);
    EXPECT_FLOAT_EQ(s.smoothing, d.smoothing);
    EXPECT_FLOAT_EQ(s.edgeRefine, d.edgeRefine);
    EXPECT_EQ(s.updateInterval, d.updateInterval);
    EXPECT_EQ(s.output, d.output);
    EXPECT_FLOAT_EQ(d.windowLow, 0.4f);
    EXPECT_FLOAT_EQ(d.windowHigh, 0.6f);
}

TEST(MatteSettings, OutOfRangeValuesTakeTheNearestBoundOrElement) {
    // The values follow the field order: reach, people, model, threshold, softness, smoothing,
    // edge refinement, update interval, output. Finite ones go to the nearest end of their range,
    // while the infinite one falls back to its default as NaN does.
    const RawSettings wild{3.0f, 40.0f, 7.0f, -3.0f, 5.0f, -2.0f, kInf, 99.0f, -1.0f};
    const MatteSettings s = matte::SanitiseSettings(wild);
    EXPECT_EQ(s.reach, matte::Reach::Near);
    EXPECT_EQ(s.people, matte::kMaxPeople);
    EXPECT_EQ(s.model, matte::ModelChoice::Landscape);
    // The window is the threshold plus and minus half the softness, taken after both are clamped.
    // Its ends may lie outside 0 to 1, as here, and must not be clamped a second time.
    EXPECT_FLOAT_EQ(s.windowLow, -0.5f);  // threshold 0, softness 1
    EXPECT_FLOAT_EQ(s.windowHigh, 0.5f);
    EXPECT_FLOAT_EQ(s.smoothing, 0.0f);
    EXPECT_FLOAT_EQ(s.edgeRefine, RawSettings{}.edgeRefine) << "an infinite value is no number to clamp";
    EXPECT_EQ(s.updateInterval, matte::kMaxUpdateInterval);
    EXPECT_EQ(s.output, matte::OutputMode::MatteInAlpha);
}

TEST(MatteSettings, OptionsAndIntervalRoundToTheNearestWhole) {
    RawSettings raw;
    raw.output = 1.6f;
    raw.updateInterval = 2.4f;
    // Rounds to 0 and is then raised to the minimum of one person. The other two round to 2, one
    // upwards from 1.6 and one downwards from 2.4.
    raw.people = 0.2f;
    const MatteSettings s = matte::SanitiseSettings(raw);
    EXPECT_EQ(s.people, 1);
    EXPECT_EQ(s.output, matte::OutputMode::CutOutOverBlack);
    EXPECT_EQ(s.updateInterval, 2);
}

TEST(MatteSettings, ZeroSoftnessStillLeavesARampAroundTheThreshold) {
    RawSettings raw;
    raw.threshold = 0.7f;
    raw.softness = 0.0f;
    // The window keeps a width of one 8-bit step, 1 / 255 or about 0.0039, so it runs from about
    // 0.698 to 0.702 and its two ends never coincide.
    const MatteSettings s = matte::SanitiseSettings(raw);
    EXPECT_LT(s.windowLow, 0.7f);
    EXPECT_GT(s.windowHigh, 0.7f);
    EXPECT_NEAR(s.windowHigh - s.windowLow, 1.0f / 255.0f, 1e-6f);
}

// A rate is the share of the new matte taken in one frame, so 1 means no memory of earlier frames.
// With a rate of 0.2 at 60 fps, two frames keep 0.8 * 0.8 = 0.64, and the matching rate at 30 fps
// is 0.36.
TEST(SmoothingRates, NoSmoothingTakesTheNewMatteAndRatesFollowTheFrameStep) {
    const matte::SmoothingRates off = matte::SmoothingRatesFor(0.0f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(off.still, 1.0f);
    EXPECT_FLOAT_EQ(off.moving, 1.0f);
    for (float smoothing : {0.3f, 0.8f, 1.0f}) {
        const matte::SmoothingRates at60 = matte::SmoothingRatesFor(smoothing, 1.0f / 60.0f);
        const matte::SmoothingRates at30 = matte::SmoothingRatesFor(smoothing, 1.0f / 30.0f);
        // What one frame at 30 fps keeps equals what two frames at 60 fps keep.
        EXPECT_NEAR(1.0f - at30.still, (1.0f - at60.still) * (1.0f - at60.still), 1e-5f);
        EXPECT_NEAR(1.0f - at30.moving, (1.0f - at60.moving) * (1.0f - at60.moving), 1e-5f);
        // Moving parts adapt faster than still ones, which limits trailing. Even full smoothing
        // leaves the still rate above zero, otherwise the matte would freeze.
        EXPECT_GT(at60.moving, at60.still);
        EXPECT_GT(at60.still, 0.0f);
    }
}

// Refinement and epsilon run in opposite directions. Epsilon must stay above zero even at full
// refinement, because a guided filter divides by variance plus epsilon and the variance of a flat
// area is zero.
TEST(GuidedEpsilon, MoreRefinementLetsMoreOfThePicturesEdgesThrough) {
    EXPECT_GT(matte::GuidedEpsilon(0.0f), matte::GuidedEpsilon(0.5f));
    EXPECT_GT(matte::GuidedEpsilon(0.5f), matte::GuidedEpsilon(1.0f));
    EXPECT_GT(matte::GuidedEpsilon(1.0f), 0.0f);
}

}  // namespace
