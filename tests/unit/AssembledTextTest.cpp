// The texts the assembly hands to GL, compared byte for byte with stored copies under
// tests/unit/data: reorganising the library's files must not move a single byte of them.
#include "framework/ShaderAssembly.h"
#include "plugin/IMAG_FLIR.h"
#include "tests/gpu/SourceTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

// A small effect with a pre-pass and a memory pass, so the variant texts carry the library too.
const char* const kVariantSource =
    "vec4 fxPre(vec2 uv) { return pow(srcPM(uv), vec4(2.0)); }\n"
    "vec4 fxState(vec2 uv) { return mix(stateAt(uv), preAt(uv), smoothstep(0.0, 1.0, stateDt)); }\n"
    "void main() { fragColor = outPM(srcRGB(i_uv), maskAt(i_uv)); }\n";

struct StoredText {
    const char* file;  // under tests/unit/data
    std::function<std::string()> assemble;
};

std::ostream& operator<<(std::ostream& out, const StoredText& stored) { return out << stored.file; }

// Where two texts first part, as line number and the two lines, for a readable failure.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
    std::istringstream a(actual);
    std::istringstream e(expected);
    std::string lineA;
    std::string lineE;
    for (int number = 1;; ++number) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        if (!moreA && !moreE) return "texts differ only in the line break at the end";
        if (!moreA || !moreE || lineA != lineE) {
            return "first difference at line " + std::to_string(number) +
                   ":\n  assembled: " + (moreA ? lineA : "<end>") + "\n  stored:    " + (moreE ? lineE : "<end>");
        }
    }
}

// Test names from the file names, without separators and extension.
std::string StoredTextName(const testing::TestParamInfo<StoredText>& info) {
    std::string name;
    for (const char c : std::string(info.param.file)) {
        if (c == '.') break;
        if (c != '_') name += c;
    }
    return name;
}

class AssembledText : public testing::TestWithParam<StoredText> {};

TEST_P(AssembledText, EqualsTheStoredCopyByteForByte) {
    const std::string expected = ReadSourceFile(std::string("tests/unit/data/") + GetParam().file);
    ASSERT_FALSE(expected.empty());
    const std::string actual = GetParam().assemble();
    EXPECT_TRUE(actual == expected) << FirstDifference(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, AssembledText,
    testing::Values(StoredText{"flir_assembled.glsl",
                               [] {
                                   IMAG_FLIR effect;
                                   return effect.ComposeFragmentSource(effect.GetFragmentShader());
                               }},
                    StoredText{"small_pre_assembled.glsl", [] { return fx::AssemblePreText(kVariantSource); }},
                    StoredText{"small_state_assembled.glsl", [] { return fx::AssembleStateText(kVariantSource); }}),
    StoredTextName);

}  // namespace
