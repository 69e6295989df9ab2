// The brand kit as a layer over any framework effect: editable HUD text blocks held in text
// parameters and drawn in the font the user picks, one line per row of the brand texture, and
// the logo parameters with their placement.
#pragma once

#include "brand/BrandFrame.h"
#include "brand/BrandLines.h"
#include "brand/FontCatalogue.h"
#include "ffgl/ParamFile.h"
#include "ffgl/ParamOption.h"
#include "ffgl/ParamText.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

template <class Base>
class Branded : public Base {
public:
    const std::vector<BrandTextBlock>& TextBlocks() const { return textBlocks_; }
    const BrandFrame& Brand() const { return brand_; }

protected:
    Branded() = default;

    // Declares the text parameters of the blocks (group "Text"), the Font choice when withFont,
    // and the logo parameters (group "Logo"); switches the framework's brand flag on.
    void SetupBrand(const std::vector<BrandTextBlockDefinition>& blocks, bool withFont, int defaultPlacement,
                    int defaultFont) {
        this->EnableBrand();
        for (const BrandTextBlockDefinition& block : blocks) DeclareTextBlock(block);
        if (withFont && !this->FindParam("Font")) DeclareFont(defaultFont);
        DeclareLogo(defaultPlacement);
    }

    // Frees the brand texture and lets go of the logo before the layers below free theirs.
    void ReleaseGpuPasses() override {
        brand_.Release();
        Base::ReleaseGpuPasses();
    }

    // The per-frame brand update. The frame pipeline calls it with the main program in use and
    // passes that program's handle, so the uniforms go to MainProgram.
    void SetBrandUniforms(GLuint) override {
        lines_.clear();
        CollectBrandLines(lines_);
        BrandLogoSettings logo;
        logo.placement = this->ParamValueOr("Logo_Place", logo.placement);
        logo.size = this->ParamValueOr("Logo_Size", logo.size);
        logo.x = this->ParamValueOr("Logo_X", logo.x);
        logo.y = this->ParamValueOr("Logo_Y", logo.y);
        logo.opacity = this->ParamValueOr("Logo_Opacity", logo.opacity);
        const std::string_view logoText = TextOf(this->FindParam("Logo"));
        brand_.Update(this->MainProgram(), lines_, SelectFontEntry(this->ParamValueOr("Font", 0.0f)), logoText, logo);
    }

    void AfterBrandDraw() override { brand_.AfterDraw(); }

    // The logo is resolved before the main program's variant is chosen, which depends on it.
    void PrepareFrame() override {
        Base::PrepareFrame();
        brand_.UpdateLogo(TextOf(this->FindParam("Logo")));
    }

    // Also leaves out of the main program the logo draws that "Logo_Place" switches off,
    // with the placement rounded as the uniform carries it, and both while no logo is loaded.
    std::string MainProgramVariant() const override {
        std::string defines = Base::MainProgramVariant();
        const float placement = std::round(this->ParamValueOr("Logo_Place", BrandLogoSettings{}.placement));
        const bool loaded = brand_.Logo().State().loaded;
        if (!loaded || !(placement == kBrandLogoWithText)) defines += "#define FX_OFF_BRAND_LOGO_WITH_TEXT\n";
        if (!loaded || !(placement >= kBrandLogoFirstScreenPlace)) defines += "#define FX_OFF_BRAND_LOGO_SCREEN\n";
        return defines;
    }

    // Appends the current lines, for each block in order exactly its rows: its text parameter's
    // text split into lines, or empty lines when the effect has no such text parameter.
    virtual void CollectBrandLines(std::vector<std::string>& lines) {
        for (const BrandTextBlock& block : textBlocks_) {
            const std::shared_ptr<ffglqs::Param> param = this->FindParam(block.paramName);
            AppendBlockLines(TextOf(param), block.rows, lines);
        }
    }

private:
    // The text of a text or file parameter; empty for any other or none.
    static std::string_view TextOf(const std::shared_ptr<ffglqs::Param>& param) {
        if (!param || !param->HoldsText()) return {};
        return static_cast<const ffglqs::ParamText*>(param.get())->GetText();
    }

    void DeclareTextBlock(const BrandTextBlockDefinition& block) {
        if (!this->FindParam(block.name)) {
            auto text = std::make_shared<ffglqs::ParamText>(block.name, block.defaultText);
            text->SetGroup("Text");
            this->AddParam(text);
        }
        textBlocks_.push_back({block.name, std::max(block.rows, 1)});
    }

    // One option per catalogue entry, labelled with its name.
    void DeclareFont(int defaultFont) {
        const std::vector<FontEntry>& catalogue = FontCatalogue();
        std::vector<std::string> names;
        names.reserve(catalogue.size());
        for (const FontEntry& entry : catalogue) names.push_back(entry.name);
        const int lastEntry = static_cast<int>(names.size()) - 1;
        auto font = std::make_shared<ffglqs::ParamOption>("Font", names,
                                                          static_cast<uint32_t>(std::clamp(defaultFont, 0, lastEntry)));
        if (!textBlocks_.empty()) font->SetGroup("Text");
        this->AddParam(font);
    }

    void DeclareLogo(int defaultPlacement) {
        const size_t firstLogoParam = this->GetNumParams();
        this->AddParam(std::make_shared<ffglqs::ParamFile>(
            "Logo", "", std::vector<std::string>{"png", "jpg", "jpeg", "bmp", "tga", "gif"}));
        this->AddOption("Logo_Place",
                        {"Off", "With Text", "Top Left", "Top Right", "Bottom Left", "Bottom Right", "Center"},
                        static_cast<uint32_t>(std::max(defaultPlacement, 0)));
        this->AddRange("Logo_Size", 1.0f, 0.1f, 4.0f);
        this->AddRange("Logo_X", 0.0f, -0.5f, 0.5f);
        this->AddRange("Logo_Y", 0.0f, -0.5f, 0.5f);
        this->AddRange("Logo_Opacity", 1.0f, 0.0f, 1.0f);
        for (size_t index = firstLogoParam; index < this->GetNumParams(); ++index) {
            this->GetParams()[index]->SetGroup("Logo");
        }
    }

    std::vector<BrandTextBlock> textBlocks_;
    BrandFrame brand_;
    std::vector<std::string> lines_;  // the frame's lines; the list's storage is kept between frames
};
