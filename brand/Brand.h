// The brand kit as a layer over any framework effect: editable HUD text blocks held in text
// parameters, the font choice, and a logo picture with its placement.
#pragma once

#include "ffgl/ParamFile.h"
#include "ffgl/ParamOption.h"
#include "ffgl/ParamText.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// How an effect declares one HUD text block: the text parameter that holds it, its default
// text (rows separated by '|') and the number of rows it shows.
struct BrandTextBlockDefinition {
    std::string name;
    std::string defaultText;
    int rows;
};

// A declared text block as the brand layer keeps it.
struct BrandTextBlock {
    std::string paramName;
    int rows;  // at least 1
};

// The names the Font choice offers, in catalogue order: the built-in pixel font, then the
// embedded fonts. Only the names exist so far; nothing draws in these fonts yet.
inline std::vector<std::string> BuiltInFontNames() {
    return {"Built-in Pixel",
            "Anton (NX7)",
            "Oswald (NX7)",
            "Bebas Neue (NX7)",
            "Be Vietnam Pro Black (NX7)",
            "Archivo Black (NX7)",
            "Share Tech Mono (NX7)",
            "VT323 (NX7)",
            "Press Start 2P (NX7)"};
}

template <class Base>
class Branded : public Base {
public:
    const std::vector<BrandTextBlock>& TextBlocks() const { return textBlocks_; }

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

private:
    void DeclareTextBlock(const BrandTextBlockDefinition& block) {
        if (!this->FindParam(block.name)) {
            auto text = std::make_shared<ffglqs::ParamText>(block.name, block.defaultText);
            text->SetGroup("Text");
            this->AddParam(text);
        }
        textBlocks_.push_back({block.name, std::max(block.rows, 1)});
    }

    void DeclareFont(int defaultFont) {
        const std::vector<std::string> names = BuiltInFontNames();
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
};
