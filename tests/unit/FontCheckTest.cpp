// Damaged and hostile font data: every face below must be refused before stb_truetype reads
// it (the sanitizer build checks that nothing is read outside the data on the way).
#include "brand/FontCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "TestFont.h"
#include "brand/FontCatalogue.h"
#include "brand/FontFace.h"
#include "brand/GlyphCache.h"

namespace {

struct LoadedFace {
    std::vector<uint8_t> bytes;
    FontFace face;
    explicit LoadedFace(std::vector<uint8_t> data, int index = 0) : bytes(std::move(data)) {
        face.bytes = bytes.data();
        face.size = bytes.size();
        InitFontFace(face, index);
    }
};

bool Usable(const std::vector<uint8_t>& bytes, int index = 0) { return LoadedFace(bytes, index).face.usable; }

// A font with glyph 1 a rectangle mapped from "A", for the damage cases.
TestFontPlan RectanglePlan() {
    TestFontPlan plan;
    plan.glyphs.push_back(TestGlyph{});
    plan.characters = {{'A', 1}};
    return plan;
}

uint32_t GlyphOffset(const TestFont& font, int glyph) {
    const uint32_t loca = font.tables.at("loca").offset + 4 * glyph;
    const uint32_t at = static_cast<uint32_t>(font.bytes[loca] << 24 | font.bytes[loca + 1] << 16 |
                                              font.bytes[loca + 2] << 8 | font.bytes[loca + 3]);
    return font.tables.at("glyf").offset + at;
}

uint32_t RecordOf(const TestFont& font, const std::string& tag) {
    for (uint32_t i = 0;; ++i)
        if (std::string(font.bytes.begin() + 12 + 16 * i, font.bytes.begin() + 16 + 16 * i) == tag) return 12 + 16 * i;
}

struct Damage {
    const char* label;
    std::function<void(TestFont&)> apply;
};

TEST(FontCheck, RefusesDamagedTrueTypeFaces) {
    const TestFont sound = BuildTestFont(RectanglePlan());
    ASSERT_TRUE(Usable(sound.bytes));
    auto table = [](const TestFont& f, const char* tag) { return f.tables.at(tag).offset; };
    const Damage damages[] = {
        {"table offset past the end", [](TestFont& f) { f.PutU32(RecordOf(f, "hmtx") + 8, 0x7FFFFFF0u); }},
        {"table length past the end", [](TestFont& f) { f.PutU32(RecordOf(f, "glyf") + 12, 0x00100000u); }},
        {"table count past the directory", [](TestFont& f) { f.PutU16(4, 0x7FFF); }},
        {"no long horizontal metrics", [&](TestFont& f) { f.PutU16(table(f, "hhea") + 34, 0); }},
        {"glyph count beyond loca and hmtx", [&](TestFont& f) { f.PutU16(table(f, "maxp") + 4, 0xFFFF); }},
        {"no glyphs", [&](TestFont& f) { f.PutU16(table(f, "maxp") + 4, 0); }},
        {"ascent equals descent", [&](TestFont& f) { f.PutU16(table(f, "hhea") + 4, 0xFF38); }},
        {"unknown loca format", [&](TestFont& f) { f.PutU16(table(f, "head") + 50, 2); }},
        {"loca entry past glyf", [&](TestFont& f) { f.PutU32(table(f, "loca") + 4, 0x00FFFFF0u); }},
        {"contour end point past the glyph data", [&](TestFont& f) { f.PutU16(GlyphOffset(f, 1) + 10, 0xFFFE); }},
        {"instructions past the glyph data", [&](TestFont& f) { f.PutU16(GlyphOffset(f, 1) + 12, 0xFFFF); }},
        {"contour starting off the curve at the last point",
         [](TestFont& f) {
             f.PutU16(GlyphOffset(f, 1) + 10, 0);  // one point
             f.bytes[GlyphOffset(f, 1) + 14] = 0;  // off the curve
         }},
        {"cmap record past the table", [&](TestFont& f) { f.PutU32(table(f, "cmap") + 8, 0x00010000u); }},
        {"cmap format stb_truetype cannot map", [&](TestFont& f) { f.PutU16(table(f, "cmap") + 12, 2); }},
        {"cmap search range past the segments", [&](TestFont& f) { f.PutU16(table(f, "cmap") + 12 + 8, 0xFFFE); }},
        {"cmap segment count past the table", [&](TestFont& f) { f.PutU16(table(f, "cmap") + 12 + 6, 0xFFFE); }},
        {"no Unicode cmap", [&](TestFont& f) { f.PutU16(table(f, "cmap") + 4, 7); }},
        {"no cmap", [](TestFont& f) { f.bytes[RecordOf(f, "cmap")] = 'x'; }},
    };
    for (const Damage& d : damages) {
        TestFont font = sound;
        d.apply(font);
        EXPECT_FALSE(Usable(font.bytes)) << d.label;
    }
    // The one-point contour is sound when its point lies on the curve.
    TestFont onCurve = sound;
    onCurve.PutU16(GlyphOffset(onCurve, 1) + 10, 0);
    EXPECT_TRUE(Usable(onCurve.bytes));
}

TEST(FontCheck, RefusesTruncatedFilesAndOtherData) {
    const TestFont font = BuildTestFont(RectanglePlan());
    uint32_t tablesEnd = 0;
    for (const auto& [tag, t] : font.tables) tablesEnd = std::max(tablesEnd, t.offset + t.length);
    for (uint32_t n = 0; n < tablesEnd; ++n)
        EXPECT_FALSE(Usable(std::vector<uint8_t>(font.bytes.begin(), font.bytes.begin() + n))) << n;
    EXPECT_FALSE(Usable(std::vector<uint8_t>(5000, 'x')));
    EXPECT_FALSE(Usable(std::vector<uint8_t>{0, 1, 0, 0}));
    // Collections: an index past the count, and a count far past the offsets present.
    const std::vector<uint8_t> collection = BuildCollection({font.bytes, font.bytes});
    EXPECT_TRUE(Usable(collection, 1));
    EXPECT_FALSE(Usable(collection, 2));
    EXPECT_FALSE(Usable(font.bytes, 1));
    std::vector<uint8_t> lying = collection;
    lying[8] = 0x7F;
    lying.resize(20);
    EXPECT_FALSE(Usable(lying, 3));
}

TEST(FontCheck, BoundsCompositeGlyphs) {
    auto composite = [](std::vector<std::vector<uint16_t>> components) {
        TestFontPlan plan = RectanglePlan();
        for (auto& c : components) {
            TestGlyph g;
            g.components = std::move(c);
            plan.glyphs.push_back(g);
        }
        return BuildTestFont(plan).bytes;
    };
    EXPECT_TRUE(Usable(composite({{1, 1}})));     // glyph 2 = two rectangles
    EXPECT_TRUE(Usable(composite({{1, 500}})));   // a component past the glyph count draws nothing
    EXPECT_FALSE(Usable(composite({{2}})));       // itself
    EXPECT_FALSE(Usable(composite({{3}, {2}})));  // a cycle of two
    EXPECT_FALSE(Usable(composite({std::vector<uint16_t>(kMaxGlyphComponents + 1, 1)})));
    std::vector<std::vector<uint16_t>> chain;
    for (int i = 0; i < kMaxCompositeDepth + 2; ++i) chain.push_back({static_cast<uint16_t>(i == 0 ? 1 : i + 1)});
    EXPECT_FALSE(Usable(composite(chain)));  // nested too deep
    chain.resize(3);
    EXPECT_TRUE(Usable(composite(chain)));
    // Component offsets that would carry points past the 16-bit coordinates stb_truetype
    // stores them in: the rectangle reaches 700 units, so an offset of 32066 still fits.
    TestFont shifted = BuildTestFont([] {
        TestFontPlan plan = RectanglePlan();
        TestGlyph moved;
        moved.components = {1};
        plan.glyphs.push_back(moved);
        return plan;
    }());
    const uint32_t component = GlyphOffset(shifted, 2) + 10;
    shifted.PutU16(component + 4, 32066);
    EXPECT_TRUE(Usable(shifted.bytes));
    shifted.PutU16(component + 4, 32067);
    EXPECT_FALSE(Usable(shifted.bytes));
    // Wide but shallow sharing that would multiply out to too many vertices: 16^4 rectangles
    // of 6 vertex slots each.
    std::vector<std::vector<uint16_t>> wide = {std::vector<uint16_t>(16, 1), std::vector<uint16_t>(16, 2),
                                               std::vector<uint16_t>(16, 3), std::vector<uint16_t>(16, 4)};
    EXPECT_FALSE(Usable(composite(wide)));
}

TEST(FontCheck, BoundsTheRasterisersWork) {
    // 2500 overlapping rectangles 4000 texels tall: few enough vertices to load, but each of
    // their 5000 tall edges would be walked on every scanline (found by fuzzing: a tenth of a
    // second per glyph, seconds in a line).
    TestFontPlan plan = RectanglePlan();
    plan.ascent = 16000;  // an em of 16200 units, so the rectangles are about one em tall
    plan.glyphs[1].y1 = 20000;
    TestGlyph fifty, manyFifties;
    fifty.y1 = manyFifties.y1 = 20000;  // the composites' boxes hold their parts
    fifty.components.assign(50, 1);
    manyFifties.components.assign(50, 2);
    plan.glyphs.push_back(fifty);
    plan.glyphs.push_back(manyFifties);
    LoadedFace loaded(BuildTestFont(plan).bytes);
    ASSERT_TRUE(loaded.face.usable);
    const GlyphBitmap drawn = RenderGlyph(loaded.face, 0.2f, 2, 0.0f);
    EXPECT_EQ(drawn.height, 4000);
    EXPECT_EQ(drawn.coverage[static_cast<size_t>(drawn.height / 2) * drawn.width + drawn.width / 2], 255);
    EXPECT_EQ(RenderGlyph(loaded.face, 0.2f, 3, 0.0f).width, 0);
    // A glyph box of 20 ems draws nothing: no line shows it, and its bitmap would be large.
    TestFontPlan tall = RectanglePlan();
    tall.glyphs[1].y1 = 20000;
    EXPECT_EQ(RenderGlyph(LoadedFace(BuildTestFont(tall).bytes).face, 0.2f, 1, 0.0f).width, 0);
    tall.glyphs[1].y1 = 7000;
    EXPECT_EQ(RenderGlyph(LoadedFace(BuildTestFont(tall).bytes).face, 0.2f, 1, 0.0f).height, 1400);
}

TEST(FontCheck, RefusesDamagedKerningTables) {
    TestFontPlan plan = RectanglePlan();
    plan.kerning = {{{1, 1}, -50}};
    TestFont font = BuildTestFont(plan);
    ASSERT_TRUE(Usable(font.bytes));
    font.PutU16(font.tables.at("kern").offset + 10, 0x7FFF);  // pairs past the table
    EXPECT_FALSE(Usable(font.bytes));
}

TEST(FontCheck, AcceptsCffFacesAndBoundsTheirCharstrings) {
    TestFontPlan plan = RectanglePlan();
    plan.cff = true;
    LoadedFace sound(BuildTestFont(plan).bytes);
    ASSERT_TRUE(sound.face.usable);
    const GlyphBitmap rectangle = RenderGlyph(sound.face, 0.05f, 1, 0.0f);
    EXPECT_EQ(rectangle.width, 26);
    EXPECT_EQ(rectangle.height, 35);

    // Charstrings index moved past the table.
    TestFont moved = BuildTestFont(plan);
    // Header (4), name index (15), top dict index header (11), then operator 29's operand.
    const uint32_t topDictOperand = moved.tables.at("CFF ").offset + 4 + 15 + 11 + 1;
    moved.PutU32(topDictOperand, 0x00FFFFF0u);
    EXPECT_FALSE(Usable(moved.bytes));

    // A charstring offset beyond the index's data: stb_truetype would compute with it in int
    // arithmetic (found by fuzzing).
    TestFont farOffset = BuildTestFont(plan);
    const uint32_t charstrings =
        farOffset.tables.at("CFF ").offset +
        static_cast<uint32_t>(farOffset.bytes[topDictOperand] << 24 | farOffset.bytes[topDictOperand + 1] << 16 |
                              farOffset.bytes[topDictOperand + 2] << 8 | farOffset.bytes[topDictOperand + 3]);
    ASSERT_TRUE(Usable(farOffset.bytes));
    farOffset.PutU32(charstrings + 3 + 4, 0x80000000u);  // the second offset, 4 bytes each
    EXPECT_FALSE(Usable(farOffset.bytes));

    // A glyph drawn through a subroutine, and one whose subroutines call each other a hundred
    // times at each of nine levels: the first draws, the second is given up at once.
    TestFontPlan subroutines = plan;
    std::vector<uint8_t> rectangleBody;
    PushCharstringNumber(rectangleBody, 50), PushCharstringNumber(rectangleBody, 0), rectangleBody.push_back(21);
    PushCharstringNumber(rectangleBody, 500), rectangleBody.push_back(6);
    PushCharstringNumber(rectangleBody, 700), rectangleBody.push_back(7);
    PushCharstringNumber(rectangleBody, -500), rectangleBody.push_back(6);
    rectangleBody.push_back(11);  // return
    subroutines.globalSubroutines.push_back(rectangleBody);
    for (int level = 1; level <= 9; ++level) {
        std::vector<uint8_t> calls;
        for (int k = 0; k < 100; ++k) PushCharstringNumber(calls, level + 1 - 107), calls.push_back(29);
        calls.push_back(11);
        subroutines.globalSubroutines.push_back(calls);
    }
    subroutines.globalSubroutines.push_back({11});
    std::vector<uint8_t> viaSubroutine, explosive;
    PushCharstringNumber(viaSubroutine, 0 - 107), viaSubroutine.push_back(29), viaSubroutine.push_back(14);
    PushCharstringNumber(explosive, 1 - 107), explosive.push_back(29), explosive.push_back(14);
    subroutines.glyphs.push_back(TestGlyph{});
    subroutines.charstrings = {{1, viaSubroutine}, {2, explosive}};
    LoadedFace calling(BuildTestFont(subroutines).bytes);
    ASSERT_TRUE(calling.face.usable);
    EXPECT_EQ(RenderGlyph(calling.face, 0.05f, 1, 0.0f).coverage, rectangle.coverage);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CharstringIsBounded(calling.face.info, 2));
    EXPECT_EQ(RenderGlyph(calling.face, 0.05f, 2, 0.0f).width, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(FontCheck, AcceptsTheEmbeddedAndInstalledFonts) {
    for (const FontEntry& entry : EmbeddedFontEntries()) EXPECT_TRUE(FaceFor(entry).usable) << entry.name;
    // The fonts this machine has: a check too strict for real fonts would show here.
    const std::vector<FontEntry>& catalogue = FontCatalogue();
    if (catalogue.size() == 9) GTEST_SKIP() << "no fonts installed";
    for (size_t i = 9; i < catalogue.size(); ++i) EXPECT_TRUE(FaceFor(catalogue[i]).usable) << catalogue[i].path;
}

}  // namespace
