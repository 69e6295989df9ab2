// The brand uniforms as values: where each line's row lies, the width the shader is told, and
// the logo's settings.
#include "brand/BrandUniforms.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Entry = std::array<float, 4>;

// `row` is flat, with four floats a line: the end of the text in u, the start and end of the row
// in v, and the width in row heights.
Entry RowEntry(const BrandUniforms& uniforms, int line) {
    const float* e = uniforms.row + line * 4;
    return {e[0], e[1], e[2], e[3]};
}

TEST(BrandUniforms, EachLineReportsItsRowAndWidth) {
    struct Case {
        int line;
        float width;
        Entry expected;
    };
    const std::vector<Case> cases = {
        {0, 0.0f, {1.0f / 2048, 0.0f, 64.0f / 1024, 0.0f}},  // empty: one texel of u, no width
        {1, 0.5f, {1.0f / 2048, 64.0f / 1024, 128.0f / 1024, 0.5f / 64}},
        {3, 114.0f, {114.0f / 2048, 192.0f / 1024, 256.0f / 1024, 114.0f / 64}},
        {15, 2048.0f, {1.0f, 960.0f / 1024, 1.0f, 32.0f}},
    };
    BrandUniforms uniforms;
    for (const Case& c : cases) {
        uniforms.SetLine(c.line, c.width);
        const Entry entry = RowEntry(uniforms, c.line);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(entry[k], c.expected[k]) << "line " << c.line << " field " << k;
    }
    EXPECT_EQ(RowEntry(uniforms, 2), (Entry{0, 0, 0, 0})) << "a line never set stays zero";
}

TEST(BrandUniforms, LinesOutsideTheTextureAreIgnored) {
    BrandUniforms uniforms;
    uniforms.SetLine(-1, 100.0f);
    uniforms.SetLine(kBrandRows, 100.0f);
    // The whole array is checked, as a stray write could land in another line's entry.
    for (float value : uniforms.row) EXPECT_EQ(value, 0.0f);
}

TEST(BrandUniforms, LogoSettingsAndState) {
    BrandUniforms uniforms;
    BrandLogoSettings center;
    center.placement = 6.0f;
    uniforms.SetLogo(center, BrandLogoState{});
    EXPECT_EQ((Entry{uniforms.logoInfo[0], uniforms.logoInfo[1], uniforms.logoInfo[2], uniforms.logoInfo[3]}),
              (Entry{0.0f, 1.0f, 6.0f, 1.0f}));
    EXPECT_EQ((Entry{uniforms.logoPos[0], uniforms.logoPos[1], uniforms.logoPos[2], uniforms.logoPos[3]}),
              (Entry{0.0f, 0.0f, 1.0f, 1.0f}));

    // The values spread over both vectors: logoInfo takes the state's true and 2.0, then the
    // placement and 0.4; logoPos takes -0.25, 0.5, 3.0 and the state's 300. Rounding half to even
    // would turn the placement of 2.5 into 2 instead of 3.
    const BrandLogoSettings moved{2.5f, 3.0f, -0.25f, 0.5f, 0.4f};
    uniforms.SetLogo(moved, BrandLogoState{true, 2.0f, 300});
    EXPECT_EQ((Entry{uniforms.logoInfo[0], uniforms.logoInfo[1], uniforms.logoInfo[2], uniforms.logoInfo[3]}),
              (Entry{1.0f, 2.0f, 3.0f, 0.4f}))
        << "the placement rounds half away from zero";
    EXPECT_EQ((Entry{uniforms.logoPos[0], uniforms.logoPos[1], uniforms.logoPos[2], uniforms.logoPos[3]}),
              (Entry{-0.25f, 0.5f, 3.0f, 300.0f}));
}

}  // namespace
