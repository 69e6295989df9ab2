// Small TrueType fonts built in memory for the font tests: rectangle or composite glyphs, a
// format 4 character map, optional 'kern' pairs and any name records. Every table's place is
// reported so a test can damage one field on purpose.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TestGlyph {
    int advance = 600;
    int x0 = 50, y0 = 0, x1 = 550, y1 = 700;  // the rectangle, font units
    bool empty = false;
    std::vector<uint16_t> components;  // a composite of these glyphs when not empty
};

struct TestNameRecord {
    uint16_t platform, encoding, language, id;
    std::vector<uint8_t> bytes;
};

// Records of the usual kinds: Windows (platform 3, US English) in UTF-16, Macintosh Roman.
TestNameRecord WindowsName(uint16_t id, const std::string& ascii, uint16_t language = 0x0409);
TestNameRecord MacName(uint16_t id, const std::string& bytes);

struct TestFontPlan {
    int unitsPerEm = 1000;
    int ascent = 800;
    int descent = -200;
    std::vector<TestGlyph> glyphs = {TestGlyph{}};             // glyph 0 is the missing glyph
    std::map<uint16_t, uint16_t> characters;                   // BMP code point -> glyph
    std::map<std::pair<uint16_t, uint16_t>, int16_t> kerning;  // glyph pair -> adjustment
    std::vector<TestNameRecord> names;
    // PostScript outlines in a 'CFF ' table instead of 'glyf' and 'loca' (an "OTTO" font).
    bool cff = false;
    // CFF only: global subroutines, and glyphs whose charstring is given whole (raw Type 2
    // bytes) instead of drawing the rectangle.
    std::vector<std::vector<uint8_t>> globalSubroutines;
    std::map<uint16_t, std::vector<uint8_t>> charstrings;
};

struct TestFont {
    std::vector<uint8_t> bytes;
    struct Table {
        uint32_t offset, length;
    };
    std::map<std::string, Table> tables;

    void PutU16(uint32_t position, uint16_t value);
    void PutU32(uint32_t position, uint32_t value);
};

TestFont BuildTestFont(const TestFontPlan& plan);

// Type 2 charstring pieces: a number (as a 16-bit operand) and an operator.
void PushCharstringNumber(std::vector<uint8_t>& charstring, int value);

// A "ttcf" collection of the given faces.
std::vector<uint8_t> BuildCollection(const std::vector<std::vector<uint8_t>>& faces);

// A font named `family` / `style` (Windows names 1 and 2) with glyphs for "A" and "V".
TestFontPlan NamedFontPlan(const std::string& family, const std::string& style = "Regular");
