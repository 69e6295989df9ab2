// HUD texts becoming brand lines: the split at '|' and line breaks, the fit to a block's rows,
// the blocks an effect declares read in row order, and the "{TIME}" and "{DATE}" tokens.
#include "brand/Brand.h"
#include "brand/BrandLines.h"
#include "brand/BrandTokens.h"
#include "framework/FXBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines BlockLines(const std::string& text, int rows) {
    Lines lines;
    // The lines are added to the list passed in, so a fresh one holds just this block's lines.
    AppendBlockLines(text, rows, lines);
    return lines;
}

struct SplitCase {
    const char* what;
    std::string text;
    int rows;
    Lines expected;
};

// A block gives exactly `rows` lines, cut or padded with empty ones. CR LF counts as one break,
// but a CR or LF outside such a pair counts by itself: in "A\r\r\nB" the first CR ends A and the
// CR LF ends an empty line.
TEST(BrandLines, TextIsSplitAndFittedToTheBlockRows) {
    const std::vector<SplitCase> cases = {
        {"one line in two rows", "ONE", 2, {"ONE", ""}},
        {"extra lines dropped", "A|B|C", 2, {"A", "B"}},
        {"empty text", "", 1, {""}},
        {"empty text, three rows", "", 3, {"", "", ""}},
        {"trailing bar", "A|", 3, {"A", "", ""}},
        {"only bars", "|||", 5, {"", "", "", "", ""}},
        {"CR LF is one break", "A\r\nB", 2, {"A", "B"}},
        {"CR alone", "A\rB", 2, {"A", "B"}},
        {"LF alone", "A\nB", 2, {"A", "B"}},
        {"LF CR is two breaks", "A\n\rB", 3, {"A", "", "B"}},
        {"CR CR LF is two breaks", "A\r\r\nB", 3, {"A", "", "B"}},
        {"CR at the end", "A\r", 2, {"A", ""}},
        {"bytes kept as typed", "\xC3|\xFF\xFE x", 2, {"\xC3", "\xFF\xFE x"}},
        {"no rows", "A|B", 0, {}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(BlockLines(c.text, c.rows), c.expected) << c.what;
}

// Comparing the whole strings shows that neither the split nor the fit to the rows caps the length
// of a line.
TEST(BrandLines, AMegabyteTitleKeepsEveryByteOfItsLines) {
    const std::string longLine(1 << 20, 'W');
    const Lines lines = BlockLines(longLine + "|" + longLine + "|rest", 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], longLine);
}

// A framework effect with the brand kit and blocks chosen by the test.
class BlockEffect : public Branded<FXBase> {
public:
    explicit BlockEffect(const std::vector<BrandTextBlockDefinition>& blocks) {
        // Parameters the blocks may find already there: a file and a number.
        AddParam(std::make_shared<ffglqs::ParamFile>("Picture", "a.png|b.png", std::vector<std::string>{"png"}));
        AddRange("Amount", 0.5f, 0.0f, 1.0f);
        // Has to follow the two parameters above: a block whose name is already taken reads that
        // parameter, and the block's default text is ignored.
        SetupBrand(blocks, false, 2, 0);
        SetupEffect("void main() { fragColor = vec4(0.0); }", false, 0, kScopeFullFrame);
    }

    Lines Collect() {
        Lines lines;
        CollectBrandLines(lines);
        return lines;
    }
    // `name` has to be that of an existing text parameter, as the pointer is dereferenced and cast
    // unchecked.
    void SetText(const std::string& name, const std::string& text) {
        static_cast<ffglqs::ParamText&>(*FindParam(name)).SetText(text.c_str());
    }
};

TEST(BrandLines, BlocksGiveTheirRowsInDeclarationOrder) {
    BlockEffect effect({{"Top", "T1|T2|T3", 2}, {"Picture", "unused", 2}, {"Amount", "unused", 1}, {"Low", "", 0}});
    // An existing file parameter is read as a text; an existing number gives empty rows; a
    // block of fewer than one row takes one.
    EXPECT_EQ(effect.Collect(), (Lines{"T1", "T2", "a.png", "b.png", "", ""}));
    ASSERT_EQ(effect.TextBlocks().size(), 4u);
    EXPECT_EQ(effect.TextBlocks()[3].rows, 1);
    // A parameter created for a block is put in the "Text" group; one that was there before keeps
    // the group it had.
    EXPECT_EQ(effect.FindParam("Top")->GetGroup(), "Text");
    EXPECT_EQ(effect.FindParam("Picture")->GetGroup(), "");

    // A shorter text leaves its spare row empty rather than moving the later blocks up, and the
    // block raised from 0 rows to 1 shows L1 only.
    effect.SetText("Top", "NEW");
    effect.SetText("Low", "L1|L2");
    EXPECT_EQ(effect.Collect(), (Lines{"NEW", "", "a.png", "b.png", "", "L1"}));
}

TEST(BrandTokens, TimeAndDateAreReplacedEverywhereInALine) {
    std::tm local{};
    local.tm_hour = 12;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_mday = 3;
    // std::tm counts months from 0 and years from 1900, so 0 and 124 read as 01 and 2024.
    local.tm_mon = 0;
    local.tm_year = 124;
    const BrandTimeTexts texts = BrandTimeTexts::Of(local);
    // Tokens match by exact case, and braces that are not part of a token stay: "{{TIME}}" keeps
    // its outer pair.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"T={TIME}", "T=12:05:09"},
        {"{TIME} {TIME}", "12:05:09 12:05:09"},
        {"{DATE}", "03/01/2024"},
        {"{DATE}/{TIME}", "03/01/2024/12:05:09"},
        {"{time} {Date}", "{time} {Date}"},
        {"{{TIME}}", "{12:05:09}"},
        {"{TI{TIME}ME}", "{TI12:05:09ME}"},
        {"X{TIME", "X{TIME"},
        {"", ""},
    };
    for (const auto& [line, expected] : cases) {
        std::string substituted = line;
        SubstituteBrandTokens(substituted, texts);
        EXPECT_EQ(substituted, expected) << line;
    }
}

TEST(BrandTokens, ALineOfAMillionBytesOfTokensIsReplacedWhole) {
    std::string line;
    for (int i = 0; i < (1 << 20) / 6; ++i) line += "{TIME}";
    // Each 6-byte token grows to 8 bytes, so 174762 tokens turn 1048572 bytes into 1398096.
    const size_t tokens = line.size() / 6;
    SubstituteBrandTokens(line, BrandTimeTexts::Of(std::tm{}));
    EXPECT_EQ(line.size(), tokens * 8);
    EXPECT_EQ(line.find('{'), std::string::npos);
    EXPECT_EQ(line.substr(0, 16), "00:00:0000:00:00");
}

// Zeroed fields are printed without correction: day 0 stays 00, while month 0 and year 0 become 01
// and 1900 by the usual offsets.
TEST(BrandTokens, AnUnknownTimeReadsAsCalendarZero) {
    const BrandTimeTexts texts = BrandTimeTexts::Of(std::tm{});
    EXPECT_EQ(texts.time, "00:00:00");
    EXPECT_EQ(texts.date, "00/01/1900");
}

}  // namespace
