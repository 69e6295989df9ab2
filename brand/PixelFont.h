// The built-in pixel font: 5 x 7 glyphs for ASCII and the degree ring, accented Latin letters
// folded to their base letter, every other character drawn as "?". Never fails.
#pragma once

#include <cstdint>
#include <string_view>

#include "brand/LineRaster.h"

// Glyph number (0..95) drawing `codePoint`: 0..94 are ASCII 32..126, 95 the degree ring.
int PixelGlyphFor(uint32_t codePoint);

// The ASCII base letter of an accented Latin letter (keeping its case), or 0 when the code
// point is not in the folding table.
char FoldAccent(uint32_t codePoint);

// One text line in the pixel font for a row `rowHeight` texels tall: cells of 6 x 10 blocks of
// s x s texels (s = rowHeight / 10, at least 1 and 1 below 20), one cell per code point, as many
// cells as fit in kMaxLineWidth.
LineBitmap PixelFontLine(int rowHeight, std::string_view text);
