// One brand line (UTF-8 text) in one catalogue font turned into 8-bit coverage for a row of the
// brand texture. Plain CPU work, safe to call from any thread (the caches lock themselves).
#pragma once

#include "brand/FontCatalogue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A rasterised line: width x height coverage bytes, row-major, top row first.
struct LineBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

// The content of one brand-texture row: rowWidth x rowHeight bytes (top row first), the line
// copied to its top-left corner (shrunk to the row's width when wider), and the width in
// texels the line takes (0 for an empty text). An entry whose face cannot be used (a missing,
// damaged or unsupported font file) is drawn in the pixel font.
struct RowRaster {
    std::vector<uint8_t> pixels;
    int width = 0;
};

RowRaster RasteriseRow(const FontEntry& entry, int rowWidth, int rowHeight, const std::string& text);

// Widest line drawn, in texels: a longer text is cut after the last code point that fits (and
// after this many code points), so that a line's bitmap and drawing time stay bounded whatever
// the text's length. Shrunk to a 2048-texel row, such a line is 16 times smaller already.
constexpr int kMaxLineWidth = 32768;

// A line in the TrueType or OpenType face of `entry` at `pixelHeight`: scale pixelHeight /
// (ascent - descent), baseline int(ascent * scale) + 4, height int((ascent - descent) * scale) +
// 8, width max(8, int(4 + advances) + 8) with the pen starting at 4; advances include kerning.
// Characters the face lacks (from U+0080 on) come from the fallback face at 92 % of the size.
// Empty when the entry's face cannot be used.
std::optional<LineBitmap> TrueTypeLine(const FontEntry& entry, int pixelHeight, std::string_view text);

struct FontFace;
// The same line in a usable face.
LineBitmap FaceLine(const FontFace& face, int pixelHeight, std::string_view text);

// `line` scaled by width / line.width in both directions (block means) into a bitmap `width`
// wide and as tall as `line`, its content centred vertically. For lines wider than `width`.
LineBitmap ShrinkLine(const LineBitmap& line, int width);
