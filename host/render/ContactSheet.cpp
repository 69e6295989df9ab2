/*
 * Allocates the whole sheet up front from the label count and paints it opaque, then blends each
 * incoming picture into the next cell and draws its label below. The cell follows from a running
 * count of the tiles placed, so pictures must come in label order and there may be no more of them
 * than labels. Cells that receive no picture keep the plain background.
 */
#include "host/render/ContactSheet.h"

#include "host/render/LabelFont.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace render {

namespace {

const uint8_t kBackground[3] = {28, 28, 32};
const uint8_t kLabelColour[3] = {225, 225, 225};
constexpr float kLabelPixelHeight = 15.0f;
constexpr uint32_t kLabelTopPadding = 3;

// The label, shortened with "..." until it fits the tile width.
std::string Fitted(const LabelFont& font, std::string label, uint32_t width) {
    if (font.Width(label, kLabelPixelHeight) <= int(width)) return label;
    while (!label.empty() && font.Width(label + "...", kLabelPixelHeight) > int(width)) label.pop_back();
    // A tile narrower than the dots alone still gets "...", because the loop stops at an empty
    // label.
    return label + "...";
}

}  // namespace

uint32_t ContactSheet::DefaultColumns(size_t tiles) {
    // At least 1 even without tiles, since the constructor divides by the column count.
    if (tiles <= 4) return uint32_t(std::max<size_t>(tiles, 1));
    // Rounding up keeps rows from outnumbering columns: 5 tiles give 3 columns, 10 give 4.
    return uint32_t(std::ceil(std::sqrt(double(tiles))));
}

ContactSheet::ContactSheet(uint32_t tileWidth, uint32_t tileHeight, std::vector<std::string> labels, uint32_t columns,
                           const LabelFont& font)
    : tileWidth_(tileWidth),
      tileHeight_(tileHeight),
      labels_(std::move(labels)),
      columns_(columns ? std::min<uint32_t>(columns, uint32_t(std::max<size_t>(labels_.size(), 1)))
                       : DefaultColumns(labels_.size())),
      font_(font) {
    // Rounded up so that a part-filled last row counts: 5 labels in 3 columns give (5 + 2) / 3 = 2
    // rows.
    const uint32_t rows = uint32_t((labels_.size() + columns_ - 1) / columns_);
    sheet_ = host::Picture(columns_ * (tileWidth_ + kGap) + kGap, rows * (tileHeight_ + kLabelBand + kGap) + kGap);
    for (size_t i = 0; i < sheet_.rgba.size(); i += 4) {
        std::copy(kBackground, kBackground + 3, &sheet_.rgba[i]);
        sheet_.rgba[i + 3] = 255;
    }
}

void ContactSheet::Write(const host::Picture& picture) {
    if (placed_ >= labels_.size()) throw std::logic_error("more contact sheet tiles than labels");
    if (picture.width != tileWidth_ || picture.height != tileHeight_)
        throw std::logic_error("contact sheet tile of the wrong size");
    const uint32_t left = kGap + uint32_t(placed_ % columns_) * (tileWidth_ + kGap);
    const uint32_t top = kGap + uint32_t(placed_ / columns_) * (tileHeight_ + kLabelBand + kGap);
    for (uint32_t y = 0; y < tileHeight_; ++y) {
        for (uint32_t x = 0; x < tileWidth_; ++x) {
            // Adding 127 rounds the division to the nearest value: colour 0 at alpha 128 over
            // background 28 gives 3683 / 255 = 14.
            const uint8_t* from = picture.At(x, y);
            uint8_t* to = sheet_.At(left + x, top + y);
            // Premultiplied "over": the tile's colour plus what its alpha leaves of the background.
            for (int c = 0; c < 3; ++c)
                to[c] = uint8_t(std::min(255u, from[c] + (to[c] * (255u - from[3]) + 127) / 255));
        }
    }
    font_.Draw(sheet_, int(left), int(top + tileHeight_ + kLabelTopPadding),
               Fitted(font_, labels_[placed_], tileWidth_), kLabelPixelHeight, kLabelColour);
    ++placed_;
}

}  // namespace render
