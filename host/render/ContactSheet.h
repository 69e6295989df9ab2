// A contact sheet: the frames of a parameter sweep side by side on a dark opaque background,
// each with its label (e.g. "Contrast=0.25") in a band under it. Frames arrive as a sink, in
// the order of the labels; tiles fill rows left to right.
//
// Layout: columns × rows tiles of the frame size, kGap pixels around and between them, and a
// kLabelBand-pixel band under every tile: width = columns × (W + kGap) + kGap, height =
// rows × (H + kLabelBand + kGap) + kGap.
#pragma once

#include "host/render/FrameSink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace render {

class LabelFont;

class ContactSheet : public FrameSink {
public:
    static constexpr uint32_t kGap = 8;
    static constexpr uint32_t kLabelBand = 22;

    // columns 0: one row for up to four tiles, else about as many columns as rows.
    ContactSheet(uint32_t tileWidth, uint32_t tileHeight, std::vector<std::string> labels, uint32_t columns,
                 const LabelFont& font);
    // Places the next tile (premultiplied, over the background) with its label.
    void Write(const host::Picture& picture) override;
    const host::Picture& Sheet() const { return sheet_; }

    static uint32_t DefaultColumns(size_t tiles);

private:
    uint32_t tileWidth_;
    uint32_t tileHeight_;
    std::vector<std::string> labels_;
    uint32_t columns_;
    const LabelFont& font_;
    host::Picture sheet_;
    size_t placed_ = 0;
};

}  // namespace render
