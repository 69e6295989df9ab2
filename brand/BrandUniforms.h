// The brand uniforms of an effect program as plain values: for every line where its row lies
// in the brand texture and how wide it is (`brandRow`), the line count (`brandLines`), and
// the logo's presence and placement (`brandLogoInfo`, `brandLogoPos`).
#pragma once

// The brand texture's layout, which the shader library's brand functions rely on: 16 rows of
// 64 texels, 2048 texels wide; line i fills texel rows 64 i (its top) to 64 i + 63.
constexpr int kBrandTextureWidth = 2048;
constexpr int kBrandRowHeight = 64;
constexpr int kBrandRows = 16;

// The logo picture an instance holds: none loaded until a logo is.
struct BrandLogoState {
    bool loaded = false;
    float aspect = 1.0f;  // width / height
    int height = 1;       // texels
};

// The logo parameters, each defaulting to its value for an effect that lacks the parameter.
struct BrandLogoSettings {
    float placement = 0.0f;  // "Logo_Place"
    float size = 1.0f;       // "Logo_Size"
    float x = 0.0f;          // "Logo_X"
    float y = 0.0f;          // "Logo_Y"
    float opacity = 1.0f;    // "Logo_Opacity"
};

struct BrandUniforms {
    float row[kBrandRows * 4] = {};  // zero for every entry without a line
    int lines = 0;
    float logoInfo[4] = {};
    float logoPos[4] = {};

    // Entry `line` (0..kBrandRows - 1; others are ignored) for a line `width` texels wide: x the
    // u width it uses (one texel at least), y and z the v of its row's top and bottom, w its
    // width in line heights (0 for an empty line).
    void SetLine(int line, float width);
    // x 1 with a loaded picture, y its aspect, z the placement rounded to the nearest integer,
    // w the opacity; then x, y, size and the picture's height in texels.
    void SetLogo(const BrandLogoSettings& settings, const BrandLogoState& logo);
};
