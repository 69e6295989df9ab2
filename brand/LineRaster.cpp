// Brand rows: a text line laid out and rasterised in a TrueType face or the pixel font, shrunk
// to the row when wider, and copied into the row's buffer.
#include "brand/LineRaster.h"

#include <algorithm>

#include "brand/FontFace.h"
#include "brand/GlyphCache.h"
#include "brand/PixelFont.h"
#include "brand/Utf8.h"

namespace {

// One code point ready to draw. The scale belongs to the chosen face, the glyph index serves
// metrics and kerning, and the code point is what GlyphFor looks up. The advance also takes in the
// kerning towards the next glyph once that one is placed.
struct PlacedGlyph {
    const FontFace* face;
    float scale;
    uint32_t codePoint;
    int glyph;
    float advance;
};

// Max-blends `glyph` into `line` with its pen at column `penColumn` on row `baseline`.
void DrawGlyph(LineBitmap& line, const GlyphBitmap& glyph, int penColumn, int baseline) {
    const int left = penColumn + glyph.x0, top = baseline + glyph.y0;
    // Only the part of the glyph inside the line is visited: with left = -2, c0 is 2, so writing
    // starts at line column 0. A glyph without pixels has height 0, so the row loop never indexes
    // its empty coverage.
    const int c0 = std::max(0, -left), c1 = std::min(glyph.width, line.width - left);
    const int r0 = std::max(0, -top), r1 = std::min(glyph.height, line.height - top);
    for (int r = r0; r < r1; ++r) {
        const uint8_t* in = &glyph.coverage[static_cast<size_t>(r) * glyph.width];
        uint8_t* out = &line.coverage[static_cast<size_t>(top + r) * line.width];
        // Taking the larger value keeps overlapping neighbours from wrapping past 255 or wiping
        // each other out.
        for (int c = c0; c < c1; ++c) out[left + c] = std::max(out[left + c], in[c]);
    }
}

}  // namespace

std::optional<LineBitmap> TrueTypeLine(const FontEntry& entry, int pixelHeight, std::string_view text) {
    const FontFace& face = FaceFor(entry);
    if (!face.usable) return std::nullopt;
    return FaceLine(face, pixelHeight, text);
}

// Works in two passes: the first places glyphs and sums their advances, which fixes the bitmap's
// width; the second walks the pen over them and draws. The face must be usable, as TrueTypeLine
// checks, because the scale divides by ascent - descent.
LineBitmap FaceLine(const FontFace& face, int pixelHeight, std::string_view text) {
    const FontFace& fallbackFace = FallbackFace();
    const FontFace* fallback = fallbackFace.usable ? &fallbackFace : nullptr;
    const float px = static_cast<float>(pixelHeight);
    const float scale = px / static_cast<float>(face.ascent - face.descent);
    const float fallbackScale = fallback ? px * 0.92f / static_cast<float>(fallback->ascent - fallback->descent) : 0.0f;
    // The 4 rows above the ascent pair with the 8 extra rows of the height. For ascent 800,
    // descent -200 and pixelHeight 100 the scale is 0.1, the baseline 84 and the height 108.
    const int baseline = static_cast<int>(static_cast<float>(face.ascent) * scale) + 4;

    // Lay out the code points that fit, each in its face, with its advance and the kerning to
    // the next one in the same face.
    const std::vector<uint32_t> codePoints = Utf8Decode(text);
    std::vector<PlacedGlyph> placed;
    float advances = 0.0f;
    for (const uint32_t codePoint : codePoints) {
        // Glyphs with zero or negative advances might never reach the width limit, so their number
        // is limited too.
        if (placed.size() >= static_cast<size_t>(kMaxLineWidth)) break;
        PlacedGlyph next{&face, scale, codePoint, GlyphIndex(face, codePoint), 0.0f};
        // Index 0 is the missing glyph. ASCII stays in the requested face even then, and so does a
        // code point that the fallback lacks as well.
        if (codePoint >= 128 && fallback && next.glyph == 0) {
            if (const int fallbackGlyph = GlyphIndex(*fallback, codePoint))
                next = {fallback, fallbackScale, codePoint, fallbackGlyph, 0.0f};
        }
        int advanceWidth = 0, leftBearing = 0;
        stbtt_GetGlyphHMetrics(&next.face->info, next.glyph, &advanceWidth, &leftBearing);
        next.advance = static_cast<float>(advanceWidth) * next.scale;
        float kerning = 0.0f;
        // Glyph indices mean something only within their own font, so a change of face gets no
        // kerning.
        if (!placed.empty() && placed.back().face == next.face)
            kerning = static_cast<float>(stbtt_GetGlyphKernAdvance(&next.face->info, placed.back().glyph, next.glyph)) *
                      next.scale;
        // Tested before anything is stored, so a refused glyph leaves no kerning behind. Passing
        // means 4 + advances + 8 stays below 32769, which keeps the truncated width at 32768 or
        // less.
        if (4.0f + advances + kerning + next.advance + 8.0f >= static_cast<float>(kMaxLineWidth + 1)) break;
        // Kerning moves this glyph, so it goes into the previous glyph's advance, which the pen
        // adds before drawing this one.
        if (!placed.empty()) placed.back().advance += kerning;
        advances += kerning + next.advance;
        placed.push_back(next);
    }

    LineBitmap line;
    // Negative advances of a damaged font can take the sum far below zero.
    const float extent = 4.0f + advances;
    // The sign is checked before the cast because a hugely negative float does not fit an int.
    // Advances of 100.6 give a width of 104 + 8 = 112.
    line.width = extent < 0.0f ? 8 : std::max(8, static_cast<int>(extent) + 8);
    line.height = static_cast<int>(static_cast<float>(face.ascent - face.descent) * scale) + 8;
    line.coverage.assign(static_cast<size_t>(line.width) * line.height, 0);
    float pen = 4.0f;
    for (const PlacedGlyph& g : placed) {
        // Far left of the line nothing shows (and the pen would not fit an int).
        if (pen > -static_cast<float>(kMaxLineWidth)) {
            // The pen splits into a whole column and a remainder: 17.3 gives column 17 and 0.3,
            // which GlyphFor rounds to 2/8. Left of zero the remainder is not positive and ends up
            // as step 0.
            const int column = static_cast<int>(pen);
            // The returned shared pointer lives until the call ends, so another thread emptying
            // the cache cannot free the bitmap during drawing.
            DrawGlyph(line, *GlyphFor(*g.face, g.scale, g.codePoint, pen - static_cast<float>(column)), column,
                      baseline);
        }
        pen += g.advance;
    }
    return line;
}

LineBitmap ShrinkLine(const LineBitmap& line, int width) {
    const float f = static_cast<float>(width) / static_cast<float>(line.width);
    // Shrinking a 4000 x 108 line to 2000 gives f = 0.5, 54 content rows and an offset of 27; the
    // rows above and below stay zero.
    const int newHeight = std::max(1, static_cast<int>(static_cast<float>(line.height) * f));
    const int offset = (line.height - newHeight) / 2;
    // Source span [first, end) of output position i along an axis of `size` source texels.
    auto span = [f](int i, int size) {
        // At f = 0.5 output 3 averages sources 6 and 7. The span is widened to at least one texel,
        // then cut at the axis end.
        const int first = static_cast<int>(static_cast<float>(i) / f);
        const int end = std::min(size, std::max(first + 1, static_cast<int>(static_cast<float>(i + 1) / f)));
        return std::make_pair(first, end);
    };
    std::vector<std::pair<int, int>> columns(width);
    for (int c = 0; c < width; ++c) columns[c] = span(c, line.width);

    LineBitmap shrunk;
    shrunk.width = width;
    shrunk.height = line.height;
    shrunk.coverage.assign(static_cast<size_t>(width) * line.height, 0);
    for (int r = 0; r < newHeight; ++r) {
        const auto [rowFirst, rowEnd] = span(r, line.height);
        uint8_t* out = &shrunk.coverage[static_cast<size_t>(r + offset) * width];
        for (int c = 0; c < width; ++c) {
            const auto [colFirst, colEnd] = columns[c];
            uint64_t sum = 0;
            for (int y = rowFirst; y < rowEnd; ++y) {
                const uint8_t* in = &line.coverage[static_cast<size_t>(y) * line.width];
                for (int x = colFirst; x < colEnd; ++x) sum += in[x];
            }
            // A span that rounding pushes past the end is empty; it writes 0 instead of dividing
            // by zero.
            const int64_t count = static_cast<int64_t>(std::max(0, rowEnd - rowFirst)) * std::max(0, colEnd - colFirst);
            out[c] = count > 0 ? static_cast<uint8_t>(sum / static_cast<uint64_t>(count)) : 0;
        }
    }
    return shrunk;
}

RowRaster RasteriseRow(const FontEntry& entry, int rowWidth, int rowHeight, const std::string& text) {
    RowRaster row;
    if (rowWidth <= 0 || rowHeight <= 0) return row;
    row.pixels.assign(static_cast<size_t>(rowWidth) * rowHeight, 0);
    if (text.empty()) return row;
    std::optional<LineBitmap> line;
    // The 0.82 leaves room for the 8 margin rows: a 128-texel row asks for 104 and gets a line
    // about 112 high. An entry with neither data nor path goes straight to the pixel font.
    if (entry.data || !entry.path.empty()) line = TrueTypeLine(entry, static_cast<int>(rowHeight * 0.82), text);
    if (!line) line = PixelFontLine(rowHeight, text);
    if (line->width > rowWidth) line = ShrinkLine(*line, rowWidth);
    // Rows that do not fit are cut at the bottom, since ShrinkLine keeps the height and only a too
    // wide line is shrunk.
    const int rows = std::min(rowHeight, line->height), columns = std::min(line->width, rowWidth);
    for (int r = 0; r < rows; ++r)
        std::copy_n(&line->coverage[static_cast<size_t>(r) * line->width], columns,
                    &row.pixels[static_cast<size_t>(r) * rowWidth]);
    row.width = columns;
    return row;
}
