// The per-frame brand update of one instance: the lines' "{TIME}" and "{DATE}" tokens
// replaced, every line brought up to date in the brand texture, the logo brought up to date,
// both textures bound for the main draw and every brand uniform set on the effect program;
// and the unbinding after the draw.
#pragma once

#include "brand/BrandAtlas.h"
#include "brand/BrandLogo.h"
#include "brand/BrandTokens.h"
#include "brand/BrandUniforms.h"
#include "brand/FontCatalogue.h"
#include "ffgl/gl/ShaderProgram.h"

#include <string>
#include <string_view>
#include <vector>

class BrandFrame {
public:
    // Before the main draw, with the effect program in use. `lines` are the effect's lines in
    // row order; only the first kBrandRows are drawn, and their tokens are replaced in place.
    // `logoText` is the "Logo" parameter's text. The active texture unit is left as found.
    void Update(ffgl::ShaderProgram& program, std::vector<std::string>& lines, const FontEntry& font,
                std::string_view logoText, const BrandLogoSettings& logoSettings);
    // Sets the last update's brand uniforms on another program that draws with the bound brand
    // textures, between Update and AfterDraw.
    void SendUniforms(ffgl::ShaderProgram& program) const;
    // Right after the main draw: nothing stays bound on the brand units.
    void AfterDraw();
    // Frees the brand texture and lets go of the logo; the next frame in a GL context draws
    // every row and resolves the logo again.
    void Release();

    const BrandAtlas& Atlas() const { return atlas_; }
    const BrandLogo& Logo() const { return logo_; }
    // The logo alone brought up to date, earlier in the frame than Update, which then finds it so.
    void UpdateLogo(std::string_view logoText) { logo_.Update(logoText); }
    // The values the last update sent to the program.
    const BrandUniforms& Uniforms() const { return uniforms_; }

private:
    BrandAtlas atlas_;
    BrandClock clock_;
    BrandLogo logo_;
    BrandUniforms uniforms_;
};
