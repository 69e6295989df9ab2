// The one translation unit compiling stb_truetype, and the checks that need its internals.

// stb_truetype asserts on input it does not handle (cmap formats, CFF operators, malformed
// indexes). A font from a user's folder is outside input, not a programming error: the library's
// release behaviour, giving up on the table or glyph, is the one wanted in every build type.
#define STBTT_assert(x) ((void)sizeof(x))
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop
#undef STB_TRUETYPE_IMPLEMENTATION

#include "brand/StbTrueType.h"

#include <algorithm>
#include <optional>

#include "brand/FontBytes.h"

namespace {

// Operators and operands one glyph's charstring may run, subroutines included; real glyphs need
// a few hundred. It also keeps every coordinate, a sum of at most this many 16-bit operands,
// far inside the int range the interpreter converts it to.
constexpr int kCharstringBudget = 32768;

// End of the CFF INDEX at `position` as stbtt__cff_get_index walks it (count, offset size, the
// offsets, then the data), when all of it lies inside and every offset lies within the data:
// stbtt__cff_index_get does int arithmetic on them.
std::optional<uint64_t> IndexEnd(const FontBytes& b, uint64_t position, uint32_t* countOut = nullptr) {
    uint32_t count = 0, offsetSize = 0;
    if (!b.ReadU16(position, count)) return std::nullopt;
    if (countOut) *countOut = count;
    if (count == 0) return position + 2;
    if (!b.ReadU8(position + 2, offsetSize) || offsetSize < 1 || offsetSize > 4) return std::nullopt;
    const uint64_t offsets = position + 3;
    if (!b.Has(offsets, uint64_t{offsetSize} * (count + 1))) return std::nullopt;
    auto offsetAt = [&](uint32_t i) {
        uint64_t value = 0;
        for (uint32_t k = 0; k < offsetSize; ++k) value = value << 8 | b.U8(offsets + uint64_t{offsetSize} * i + k);
        return value;
    };
    const uint64_t lastOffset = offsetAt(count);
    if (lastOffset < 1) return std::nullopt;
    for (uint32_t i = 0; i < count; ++i)
        if (offsetAt(i) > lastOffset) return std::nullopt;
    const uint64_t end = offsets + uint64_t{offsetSize} * count + offsetSize + lastOffset - 1;
    if (end > b.size()) return std::nullopt;
    return end;
}

// The private dict a top or font dict points to, and its local subroutine index, as
// stbtt__get_subrs reads them.
bool PrivateDictIsSound(const FontBytes& b, stbtt__buf cff, stbtt__buf dict) {
    stbtt_uint32 privateDict[2] = {0, 0};
    stbtt__dict_get_ints(&dict, 18, 2, privateDict);
    if (!privateDict[0] || !privateDict[1]) return true;
    const uint64_t privateSize = privateDict[0], privateOffset = privateDict[1];
    if (!b.Has(privateOffset, privateSize)) return false;
    stbtt__buf privateBuf = stbtt__buf_range(&cff, static_cast<int>(privateOffset), static_cast<int>(privateSize));
    stbtt_uint32 subrs = 0;
    stbtt__dict_get_ints(&privateBuf, 19, 1, &subrs);
    return !subrs || IndexEnd(b, privateOffset + subrs);
}

// A CID-keyed font's font dicts (each with its private dict) and the selector bytes giving each
// glyph its dict: every selector stb_truetype may read must name an existing dict.
bool FontDictsAreSound(const FontBytes& b, stbtt__buf cff, uint64_t fdArray, uint64_t fdSelect, int numGlyphs) {
    uint32_t dicts = 0;
    const std::optional<uint64_t> indexEnd = IndexEnd(b, fdArray, &dicts);
    if (!indexEnd || dicts < 1 || fdSelect >= b.size()) return false;
    stbtt__buf index = stbtt__buf_range(&cff, static_cast<int>(fdArray), static_cast<int>(*indexEnd - fdArray));
    for (uint32_t i = 0; i < dicts; ++i)
        if (!PrivateDictIsSound(b, cff, stbtt__cff_index_get(index, static_cast<int>(i)))) return false;
    // Every glyph must find its dict: without one stb_truetype reads a dict from index -1.
    const uint32_t format = b.U8(fdSelect);
    if (format == 0) {
        for (uint64_t p = fdSelect + 1; p < std::min<uint64_t>(b.size(), fdSelect + 1 + numGlyphs); ++p)
            if (b.U8(p) >= dicts) return false;
        return true;
    }
    uint32_t ranges = 0, start = 0;
    if (format != 3 || !b.ReadU16(fdSelect + 1, ranges) || !b.Has(fdSelect + 3, 2 + 3ull * ranges)) return false;
    if (b.U16(fdSelect + 3) != 0) return false;
    for (uint32_t i = 0; i < ranges; ++i) {
        const uint64_t record = fdSelect + 5 + 3ull * i;
        const uint32_t end = b.U16(record + 1);
        if (b.U8(record) >= dicts || end <= start) return false;
        start = end;
    }
    return start >= static_cast<uint32_t>(numGlyphs);
}

}  // namespace

bool CffTableIsSound(const uint8_t* table, uint32_t length, int numGlyphs) {
    const FontBytes b(table, length);
    uint32_t headerSize = 0;
    if (!b.ReadU8(2, headerSize)) return false;
    const std::optional<uint64_t> names = IndexEnd(b, headerSize);
    const std::optional<uint64_t> topDicts = names ? IndexEnd(b, *names) : std::nullopt;
    const std::optional<uint64_t> strings = topDicts ? IndexEnd(b, *topDicts) : std::nullopt;
    if (!strings || !IndexEnd(b, *strings)) return false;

    // The dicts lie inside their indexes, so stb_truetype's own readers stay inside the table.
    stbtt__buf cff = stbtt__new_buf(table, length);
    stbtt__buf topIndex = stbtt__buf_range(&cff, static_cast<int>(*names), static_cast<int>(*topDicts - *names));
    stbtt__buf topDict = stbtt__cff_index_get(topIndex, 0);
    stbtt_uint32 charstrings = 0, fdArray = 0, fdSelect = 0;
    stbtt__dict_get_ints(&topDict, 17, 1, &charstrings);
    stbtt__dict_get_ints(&topDict, 0x100 | 36, 1, &fdArray);
    stbtt__dict_get_ints(&topDict, 0x100 | 37, 1, &fdSelect);
    if (!PrivateDictIsSound(b, cff, topDict)) return false;
    if (fdArray && !FontDictsAreSound(b, cff, fdArray, fdSelect, numGlyphs)) return false;
    if (!charstrings) return true;
    // Every glyph needs its charstring: one past the count would read offsets from the data.
    uint32_t glyphs = 0;
    return IndexEnd(b, charstrings, &glyphs) && glyphs >= static_cast<uint32_t>(numGlyphs);
}

bool InitCheckedFont(stbtt_fontinfo& info, const uint8_t* data, uint32_t faceOffset, uint32_t cffLength) {
    if (!stbtt_InitFont(&info, data, static_cast<int>(faceOffset))) return false;
    if (info.cff.size) {
        // stb_truetype sizes the CFF buffer 512 MiB whatever the table's length, and the font
        // dict selector runs to that buffer's end: bound both by the table.
        info.cff.size = static_cast<int>(cffLength);
        if (info.fdselect.size) {
            const int selectOffset = static_cast<int>(info.fdselect.data - info.cff.data);
            info.fdselect = stbtt__buf_range(&info.cff, selectOffset, info.cff.size - selectOffset);
        }
    }
    return true;
}

// Follows the charstring interpreter's control flow (operand stack, subroutine calls and
// returns, hint masks) without drawing, counting operators.
bool CharstringIsBounded(const stbtt_fontinfo& info, int glyph) {
    if (!info.cff.size) return true;
    int inHeader = 1, maskBits = 0, depth = 0, sp = 0;
    bool haveSubrs = false;
    float stack[48];
    stbtt__buf returns[10];
    stbtt__buf subrs = info.subrs;
    stbtt__buf b = stbtt__cff_index_get(info.charstrings, glyph);
    for (int steps = 0; b.cursor < b.size; ++steps) {
        if (steps > kCharstringBudget) return false;
        bool clear = true;
        const int b0 = stbtt__buf_get8(&b);
        switch (b0) {
            case 0x13:  // hintmask
            case 0x14:  // cntrmask
                if (inHeader) maskBits += sp / 2;
                inHeader = 0;
                stbtt__buf_skip(&b, (maskBits + 7) / 8);
                break;
            case 0x01:  // hstem
            case 0x03:  // vstem
            case 0x12:  // hstemhm
            case 0x17:  // vstemhm
                maskBits += sp / 2;
                break;
            case 0x15:  // rmoveto
            case 0x04:  // vmoveto
            case 0x16:  // hmoveto
                inHeader = 0;
                break;
            case 0x0A:  // callsubr
                if (!haveSubrs) {
                    if (info.fdselect.size) subrs = stbtt__cid_get_glyph_subrs(&info, glyph);
                    haveSubrs = true;
                }
                [[fallthrough]];
            case 0x1D: {  // callgsubr
                if (sp < 1 || depth >= 10) return true;
                const int index = static_cast<int>(stack[--sp]);
                returns[depth++] = b;
                b = stbtt__get_subr(b0 == 0x0A ? subrs : info.gsubrs, index);
                if (b.size == 0) return true;
                b.cursor = 0;
                clear = false;
                break;
            }
            case 0x0B:  // return
                if (depth <= 0) return true;
                b = returns[--depth];
                clear = false;
                break;
            case 0x0E:  // endchar
                return true;
            case 0x0C:  // two-byte operator
                stbtt__buf_get8(&b);
                break;
            default: {
                if (b0 != 255 && b0 != 28 && b0 < 32) return true;
                float value;
                if (b0 == 255) {
                    value = static_cast<float>(static_cast<stbtt_int32>(stbtt__buf_get32(&b))) / 0x10000;
                } else {
                    stbtt__buf_skip(&b, -1);
                    value = static_cast<float>(static_cast<stbtt_int16>(stbtt__cff_int(&b)));
                }
                if (sp >= 48) return true;
                stack[sp++] = value;
                clear = false;
                break;
            }
        }
        if (clear) sp = 0;
    }
    return true;
}
