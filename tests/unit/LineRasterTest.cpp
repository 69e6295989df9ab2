#include "brand/LineRaster.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "TestFont.h"
#include "brand/FontFace.h"
#include "brand/GlyphCache.h"
#include "brand/PixelFont.h"

namespace {

// Ascent - descent = 1024 units, so at 52 px the scale is 52/1024 exactly and advances of 512
// units are 26 texels: widths below are exact.
TestFontPlan FixturePlan(bool kerning) {
    TestFontPlan plan;
    plan.ascent = 800;
    plan.descent = -224;
    plan.glyphs = {TestGlyph{512}, TestGlyph{512}, TestGlyph{512}};
    plan.characters = {{'A', 1}, {'V', 2}};
    if (kerning) plan.kerning = {{{1, 2}, -128}};
    plan.names = {WindowsName(1, "Fixture")};
    return plan;
}

class LineRasterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        kerned_.name = "Fixture Kerned";
        kerned_.path = folder_->Write("kerned.ttf", BuildTestFont(FixturePlan(true)).bytes);
        plain_.name = "Fixture";
        plain_.path = folder_->Write("plain.ttf", BuildTestFont(FixturePlan(false)).bytes);
        damaged_.name = "Damaged";
        damaged_.path = folder_->Write("damaged.ttf", std::vector<uint8_t>(3000, 0x41));
        missing_.name = "Missing";
        missing_.path = folder_->path() + "/missing.ttf";
    }
    static void TearDownTestSuite() { delete folder_; }

    static const FontEntry& Embedded(const std::string& name) {
        for (const FontEntry& e : EmbeddedFontEntries())
            if (e.name == name) return e;
        throw std::runtime_error(name);
    }

    static TempFolder* folder_;
    static FontEntry kerned_, plain_, damaged_, missing_;
};

TempFolder* LineRasterTest::folder_ = nullptr;
FontEntry LineRasterTest::kerned_, LineRasterTest::plain_, LineRasterTest::damaged_, LineRasterTest::missing_;

uint8_t At(const LineBitmap& line, int x, int y) { return line.coverage[static_cast<size_t>(y) * line.width + x]; }

// First and last rows holding ink in columns [x0, x1).
std::pair<int, int> InkRows(const LineBitmap& line, int x0, int x1) {
    int first = -1, last = -1;
    for (int y = 0; y < line.height; ++y)
        for (int x = x0; x < x1; ++x)
            if (At(line, x, y)) {
                if (first < 0) first = y;
                last = y;
            }
    return {first, last};
}

TEST_F(LineRasterTest, LaysOutWithTheFaceMetrics) {
    const std::optional<LineBitmap> line = TrueTypeLine(plain_, 52, "A");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->height, 60);  // int(1024 * 52/1024) + 8
    EXPECT_EQ(line->width, 38);   // int(4 + 26) + 8
    // The rectangle 50..550 x 0..700 units: columns 6.5..31.9 from the pen at 4, rows from
    // 8.5 down to the baseline at int(800 * 52/1024) + 4 = 44.
    EXPECT_EQ(At(*line, 18, 30), 255);
    EXPECT_EQ(At(*line, 5, 30), 0);
    EXPECT_EQ(At(*line, 33, 30), 0);
    EXPECT_EQ(InkRows(*line, 0, line->width), std::make_pair(8, 43));
    EXPECT_EQ(TrueTypeLine(plain_, 52, "")->width, 12);  // margins only
}

TEST_F(LineRasterTest, KerningMovesTheNextGlyph) {
    // "AV" with the pair kerned by -128 units (-6.5 texels): int(4 + 26 - 6.5 + 26) + 8.
    EXPECT_EQ(TrueTypeLine(plain_, 52, "AV")->width, 64);
    EXPECT_EQ(TrueTypeLine(kerned_, 52, "AV")->width, 57);
    EXPECT_EQ(TrueTypeLine(kerned_, 52, "VA")->width, 64);
    const LineBitmap kerned = *TrueTypeLine(kerned_, 52, "AV");
    const LineBitmap plain = *TrueTypeLine(plain_, 52, "AV");
    // V's rectangle ends at 4 + 26 - 6.5 + 26.9 = 51.4 instead of 57.9.
    EXPECT_EQ(At(kerned, 50, 30), 255);
    EXPECT_EQ(At(kerned, 53, 30), 0);
    EXPECT_EQ(At(plain, 53, 30), 255);

    // A kerned pair of an embedded font (its 'GPOS' table): the line is narrower by the
    // adjustment.
    const FontEntry& font = Embedded("Be Vietnam Pro Black (NX7)");
    const FontFace& face = FaceFor(font);
    const int a = GlyphIndex(face, 'A'), v = GlyphIndex(face, 'V');
    const int adjustment = stbtt_GetGlyphKernAdvance(&face.info, a, v);
    ASSERT_LT(adjustment, 0);
    int advanceA = 0, advanceV = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face.info, a, &advanceA, &bearing);
    stbtt_GetGlyphHMetrics(&face.info, v, &advanceV, &bearing);
    const float scale = 52.0f / static_cast<float>(face.ascent - face.descent);
    const int expected = static_cast<int>(4.0f + static_cast<float>(advanceA + adjustment) * scale +
                                          static_cast<float>(advanceV) * scale) +
                         8;
    EXPECT_EQ(TrueTypeLine(font, 52, "AV")->width, expected);
}

TEST_F(LineRasterTest, MissingCharactersComeFromTheFallbackFace) {
    // Below U+0080 a missing character draws the face's own glyph 0 (here a rectangle); from
    // U+0080 on it comes from Be Vietnam Pro Black at 92 % of the size, on the same baseline.
    const LineBitmap h = *TrueTypeLine(plain_, 52, "H");
    EXPECT_EQ(h.coverage, TrueTypeLine(plain_, 52, "A")->coverage);

    const FontFace& fallback = FallbackFace();
    const int glyph = GlyphIndex(fallback, 0xE0);
    ASSERT_NE(glyph, 0);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&fallback.info, glyph, &advance, &bearing);
    const float fallbackScale = 52.0f * 0.92f / static_cast<float>(fallback.ascent - fallback.descent);
    const LineBitmap a = *TrueTypeLine(plain_, 52, "\xC3\xA0");
    EXPECT_EQ(a.width, static_cast<int>(4.0f + static_cast<float>(advance) * fallbackScale) + 8);
    EXPECT_EQ(a.height, 60);
    const auto [top, bottom] = InkRows(a, 0, a.width);
    EXPECT_GE(bottom, 43);  // sits on the baseline (row 44), overshoot allowed
    EXPECT_LE(bottom, 45);
    EXPECT_GT(bottom - top, 25);  // an accented letter, not a dot

    // A character neither face has draws the face's glyph 0.
    EXPECT_EQ(TrueTypeLine(plain_, 52, "\xEE\x80\x80")->coverage, h.coverage);  // U+E000
}

TEST_F(LineRasterTest, ShrinkLineAveragesBlocksAndCentresVertically) {
    LineBitmap line;
    line.width = 5;
    line.height = 4;
    line.coverage = {10, 20, 30, 40, 50,   //
                     60, 70, 80, 90, 100,  //
                     0,  0,  0,  0,  0,    //
                     0,  0,  0,  0,  0};
    // f = 0.4: one output row (offset 1), columns from source [0, 2) and [2, 5), rows [0, 2).
    const LineBitmap shrunk = ShrinkLine(line, 2);
    EXPECT_EQ(shrunk.width, 2);
    EXPECT_EQ(shrunk.height, 4);
    EXPECT_EQ(shrunk.coverage,
              (std::vector<uint8_t>{0, 0, (10 + 20 + 60 + 70) / 4, (30 + 40 + 50 + 80 + 90 + 100) / 6, 0, 0, 0, 0}));
    line.width = 4;
    line.coverage = {4, 8, 12, 16, 20, 24, 28, 32, 1, 2, 3, 4, 5, 6, 7, 9};
    // f = 0.5: two output rows starting at row 1, 2 x 2 blocks.
    EXPECT_EQ(ShrinkLine(line, 2).coverage, (std::vector<uint8_t>{0, 0, (4 + 8 + 20 + 24) / 4, (12 + 16 + 28 + 32) / 4,
                                                                  (1 + 2 + 5 + 6) / 4, (3 + 4 + 7 + 9) / 4, 0, 0}));
}

TEST_F(LineRasterTest, RasterisesRows) {
    // Empty text: a cleared row and width 0, whatever the font.
    for (const FontEntry* entry : std::vector<const FontEntry*>{&plain_, &Embedded("Anton (NX7)")}) {
        const RowRaster row = RasteriseRow(*entry, 64, 64, "");
        EXPECT_EQ(row.width, 0);
        EXPECT_EQ(row.pixels, std::vector<uint8_t>(64 * 64, 0));
    }
    // The pixel font: "ABC" at row height 64 is 114 x 60, copied to the top-left corner.
    const FontEntry pixel{"Built-in Pixel"};
    const RowRaster abc = RasteriseRow(pixel, 256, 64, "ABC");
    EXPECT_EQ(abc.width, 114);
    const LineBitmap abcLine = PixelFontLine(64, "ABC");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(abc.pixels[static_cast<size_t>(y) * 256 + x], x < 114 && y < 60 ? At(abcLine, x, y) : 0)
                << x << "," << y;
    // A TrueType face is drawn at int(row height x 0.82).
    const RowRaster a = RasteriseRow(plain_, 64, 64, "A");
    EXPECT_EQ(a.width, 38);
    const LineBitmap aLine = *TrueTypeLine(plain_, 52, "A");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(a.pixels[static_cast<size_t>(y) * 64 + x], x < 38 && y < 60 ? At(aLine, x, y) : 0)
                << x << "," << y;
    EXPECT_EQ(RasteriseRow(plain_, 64, 12, "A").width, TrueTypeLine(plain_, 9, "A")->width);
    EXPECT_EQ(RasteriseRow(pixel, 0, 64, "A").pixels.size(), 0u);
}

TEST_F(LineRasterTest, UnusableFacesDrawInThePixelFont) {
    const RowRaster pixelRow = RasteriseRow(FontEntry{"Built-in Pixel"}, 256, 64, "LOCK");
    for (const FontEntry* entry : {&damaged_, &missing_}) {
        EXPECT_FALSE(TrueTypeLine(*entry, 52, "LOCK")) << entry->name;
        const RowRaster row = RasteriseRow(*entry, 256, 64, "LOCK");
        EXPECT_EQ(row.width, pixelRow.width) << entry->name;
        EXPECT_EQ(row.pixels, pixelRow.pixels) << entry->name;
    }
    // The failure is kept: the same face object, still unusable.
    EXPECT_EQ(&FaceFor(missing_), &FaceFor(missing_));
}

TEST_F(LineRasterTest, WideLinesAreShrunkToTheRow) {
    const FontEntry& font = Embedded("Anton (NX7)");
    const std::string text(200, 'W');
    const LineBitmap line = *TrueTypeLine(font, 52, text);
    ASSERT_GT(line.width, 2048);
    const RowRaster row = RasteriseRow(font, 2048, 64, text);
    EXPECT_EQ(row.width, 2048);
    const LineBitmap shrunk = ShrinkLine(line, 2048);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 2048; x += 7)
            ASSERT_EQ(row.pixels[static_cast<size_t>(y) * 2048 + x], y < shrunk.height ? At(shrunk, x, y) : 0);
    // Scaled uniformly and centred within the unscaled height.
    const int scaledHeight =
        static_cast<int>(static_cast<float>(line.height) * 2048.0f / static_cast<float>(line.width));
    const auto [top, bottom] = InkRows(shrunk, 0, 2048);
    EXPECT_GE(top, (line.height - scaledHeight) / 2);
    EXPECT_LT(bottom, (line.height - scaledHeight) / 2 + scaledHeight);
}

TEST_F(LineRasterTest, SurvivesHostileTexts) {
    const FontEntry& font = Embedded("Share Tech Mono (NX7)");
    // A 1 MB title: laid out up to the widest line, then shrunk to the row.
    const std::string title(1 << 20, 'M');
    const RowRaster row = RasteriseRow(font, 2048, 64, title);
    EXPECT_EQ(row.width, 2048);
    EXPECT_LE(TrueTypeLine(font, 52, title)->width, kMaxLineWidth);
    // NULs likewise.
    EXPECT_LE(TrueTypeLine(font, 52, std::string(1 << 20, '\0'))->width, kMaxLineWidth);
    // Random bytes (malformed UTF-8, NULs, controls) in every path.
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        std::string text(random() % 300, '\0');
        for (char& c : text) c = static_cast<char>(random());
        for (const FontEntry* entry : std::vector<const FontEntry*>{&font, &kerned_, &damaged_}) {
            const RowRaster r = RasteriseRow(*entry, 2048, 64, text);
            EXPECT_EQ(r.pixels.size(), 2048u * 64);
            EXPECT_LE(r.width, 2048);
            EXPECT_EQ(r.width == 0, text.empty());
        }
    }
}

TEST_F(LineRasterTest, GlyphsAreCachedPerEighthOfATexel) {
    const FontFace& face = FaceFor(plain_);
    const std::shared_ptr<const GlyphBitmap> first = GlyphFor(face, 0.05f, 'A', 0.0f);
    const uint64_t accounted = GlyphCacheAccountedBytes();
    EXPECT_EQ(GlyphFor(face, 0.05f, 'A', 0.01f), first);  // the same eighth
    EXPECT_EQ(GlyphCacheAccountedBytes(), accounted);
    // Another eighth is another entry, shifted right.
    const std::shared_ptr<const GlyphBitmap> shifted = GlyphFor(face, 0.05f, 'A', 0.5f);
    EXPECT_EQ(GlyphCacheAccountedBytes(), accounted + static_cast<uint64_t>(shifted->width) * shifted->height + 104);
    EXPECT_NE(shifted->coverage, first->coverage);
    EXPECT_EQ(first->coverage, RenderGlyph(face, 0.05f, GlyphIndex(face, 'A'), 0.0f).coverage);
}

}  // namespace
