// Parameter kinds and how their values reach shader uniforms.
#include "ffgl/Abi.h"
#include "ffgl/ParamFile.h"
#include "ffgl/ParamOption.h"
#include "ffgl/ParamRange.h"
#include "ffgl/qs/ParamUniforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The default is element 1, not 0, so a fallback to the first element can be told apart from a
// value that was simply left alone.
ffglqs::ParamOption FourElements() { return ffglqs::ParamOption("Choice", {"A", "B", "C", "D"}, 1); }

// `sent` goes into SetValue; `stored` and `element` are what GetValue and GetCurrentIndex must
// return afterwards.
struct OptionSet {
    float sent;
    float stored;
    uint32_t element;
};

class OptionSetTest : public testing::TestWithParam<OptionSet> {};

TEST_P(OptionSetTest, ValidPositionsAreStoredAsSentAnythingElseSelectsTheFirst) {
    const OptionSet& c = GetParam();
    ffglqs::ParamOption option = FourElements();
    option.SetValue(c.sent);
    EXPECT_EQ(option.GetValue(), c.stored);
    EXPECT_EQ(option.GetCurrentIndex(), c.element);
}

// With four elements the valid positions run from 0 up to but not including 4. 3.9 is stored with
// its fraction and selects element 3 by truncation, not rounding. NaN and 1e30 have to be caught
// before any conversion to an integer, which would be undefined for them.
INSTANTIATE_TEST_SUITE_P(Table, OptionSetTest,
                         testing::Values(OptionSet{7.0f, 0.0f, 0}, OptionSet{2.0f, 2.0f, 2}, OptionSet{3.9f, 3.9f, 3},
                                         OptionSet{4.0f, 0.0f, 0}, OptionSet{-1.0f, 0.0f, 0},
                                         OptionSet{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0},
                                         OptionSet{1e30f, 0.0f, 0}));

// Index 5 in a list of two falls back to 0 at construction, so the default reported to the host is
// always a valid position here.
TEST(ParamOptionTest, DefaultOutsideTheListSelectsTheFirstElement) {
    ffglqs::ParamOption option("Choice", {"A", "B"}, 5);
    EXPECT_EQ(option.GetDefaultValue(), 0.0f);
    EXPECT_EQ(FourElements().GetDefaultValue(), 1.0f);
}

// SetValue does not clamp to the declared range, so code that reads a range parameter has to cope
// with values beyond both ends.
TEST(ParamRangeTest, ValuesOutsideTheRangeAreKept) {
    ffglqs::ParamRange range("Level", 0.5f, {0.0f, 1.0f});
    range.SetValue(7.5f);
    EXPECT_EQ(range.GetValue(), 7.5f);
    range.SetValue(-2.0f);
    EXPECT_EQ(range.GetValue(), -2.0f);
}

// Null clears the text and does not bring back the default, which stays readable through
// GetDefaultText. The numeric value of a text parameter is 0 whatever its text.
TEST(ParamTextTest, NullTextBecomesEmptyAndFloatValueStaysZero) {
    ffglqs::ParamFile file("Picture", "a.png", {"png"});
    EXPECT_TRUE(file.HoldsText());
    EXPECT_EQ(file.GetType(), ffgl::kTypeFile);
    file.SetText(nullptr);
    EXPECT_EQ(file.GetText(), "");
    EXPECT_EQ(file.GetDefaultText(), "a.png");
    EXPECT_EQ(file.GetValue(), 0.0f);
}

// Neighbouring colour components merge into one vector named after the first: red, green and blue
// give a vec3, and hue, saturation, brightness and alpha give a vec4. The order of the list
// therefore decides the result.
TEST(ParamUniformsTest, DeclarationsFollowTypeRunsInHostOrder) {
    ffgl::ParamList params;
    const auto add = [&](const char* name, uint32_t type) {
        params.push_back(std::make_shared<ffglqs::Param>(name, type, 0.0f));
    };
    add("Colour", ffgl::kTypeRed);
    add("ColourG", ffgl::kTypeGreen);
    add("ColourB", ffgl::kTypeBlue);
    add("Tint", ffgl::kTypeHue);
    add("TintS", ffgl::kTypeSaturation);
    add("TintB", ffgl::kTypeBrightness);
    add("TintA", ffgl::kTypeAlpha);
    add("Flag", ffgl::kTypeBoolean);
    add("Kick", ffgl::kTypeEvent);
    // A buffer gets no declaration at all, so `Samples` is absent from the expected text.
    add("Samples", ffgl::kTypeBuffer);
    add("Count", ffgl::kTypeInteger);
    add("Red", ffgl::kTypeRed);  // a red without green and blue after it is a plain float
    add("Level", ffgl::kTypeStandard);
    // Options and texts are both declared as float, as is the integer above. Only the boolean and
    // the event become bool.
    params.push_back(std::make_shared<ffglqs::ParamOption>("Mode", std::vector<std::string>{"A", "B"}, 0));
    params.push_back(std::make_shared<ffglqs::ParamText>("Label", "x"));
    EXPECT_EQ(ffgl::DeclareParamUniforms(params),
              "uniform vec3 Colour;\nuniform vec4 Tint;\nuniform bool Flag;\nuniform bool Kick;\n"
              "uniform float Count;\nuniform float Red;\nuniform float Level;\nuniform float Mode;\n"
              "uniform float Label;\n");
}

// `b` is the brightness going in and `bl` the blue coming out.
struct HsbCase {
    float h, s, b;
    float r, g, bl;
};

class HsbToRgbTest : public testing::TestWithParam<HsbCase> {};

TEST_P(HsbToRgbTest, PrimaryAndGreyColours) {
    const HsbCase& c = GetParam();
    const ffgl::Rgb rgb = ffgl::HsbToRgb(c.h, c.s, c.b);
    EXPECT_NEAR(rgb.r, c.r, 1e-5f);
    EXPECT_NEAR(rgb.g, c.g, 1e-5f);
    EXPECT_NEAR(rgb.b, c.bl, 1e-5f);
}

// Hue runs from 0 to 1 around the circle, so 1/6 is yellow and 1 must wrap to the same red as 0.
// With saturation 0 the hue has no effect and each channel equals the brightness.
INSTANTIATE_TEST_SUITE_P(Table, HsbToRgbTest,
                         testing::Values(HsbCase{0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
                                         HsbCase{1.0f / 3.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
                                         HsbCase{2.0f / 3.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f},
                                         HsbCase{1.0f / 6.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f},
                                         HsbCase{0.3f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f},
                                         HsbCase{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f}));

}  // namespace
