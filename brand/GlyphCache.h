// Rasterised glyphs, cached per process by face, scale, code point and one of eight
// sub-pixel positions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "brand/FontFace.h"

// A glyph's coverage: width x height bytes whose top-left corner lies x0, y0 from the pen on the
// baseline (y downwards). Empty (all zero) for a glyph without pixels.
struct GlyphBitmap {
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

// Bytes the cache may account (bitmap bytes plus 104 per entry) before a miss empties it.
constexpr uint64_t kGlyphCacheLimit = 50331648;  // 48 MiB

// The glyph drawing `codePoint` (the face's missing glyph when it has none) at `scale` with the
// pen `fraction` of a texel right of a whole column, rounded to eighths. Shared and immutable:
// it stays valid when the cache empties itself.
std::shared_ptr<const GlyphBitmap> GlyphFor(const FontFace& face, float scale, uint32_t codePoint, float fraction);

// The glyph `glyph` of `face` rendered afresh (no cache) at `scale`, shifted right by `shift`
// (0..1) of a texel: stb_truetype's sub-pixel rendering; nothing for a box side outside 1..4095
// texels or beyond 8 ems, or an outline too large to rasterise in bounded time.
GlyphBitmap RenderGlyph(const FontFace& face, float scale, int glyph, float shift);

// Bytes the glyph cache accounts for now.
uint64_t GlyphCacheAccountedBytes();
