// Draws short labels (ASCII; other bytes are drawn as Latin-1) onto pictures with a TrueType font from the
// system's font folder (fonts-dejavu-core), anti-aliased, for the contact sheet's captions.
#pragma once

#include "host/Picture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace render {

class LabelFont {
public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Throws std::runtime_error when the font file cannot be read or is not a font.
    explicit LabelFont(const std::string& path = kDefaultPath);
    ~LabelFont();
    LabelFont(const LabelFont&) = delete;
    LabelFont& operator=(const LabelFont&) = delete;

    // Width in pixels of the text at the given pixel height.
    int Width(const std::string& text, float pixelHeight) const;
    // Draws the text with its top-left corner at (x, y), blended over the opaque picture in
    // the given colour; pixels outside the picture are skipped.
    void Draw(host::Picture& picture, int x, int y, const std::string& text, float pixelHeight,
              const uint8_t colour[3]) const;

private:
    std::vector<unsigned char> data_;
    struct Info;
    std::unique_ptr<Info> info_;
};

}  // namespace render
