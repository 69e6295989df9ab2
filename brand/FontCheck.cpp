// Structure checks of a font face for stb_truetype. Each check follows the reads stb_truetype
// makes for the table it covers, so the bounds tested are exactly the ones it would cross.
#include "brand/FontCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "brand/FontBytes.h"
#include "brand/StbTrueType.h"

namespace {

// Checking work per face (table records, glyphs, pair sets, ...): a real font needs a small
// fraction of it; a file built to make the check itself slow stops here.
constexpr uint64_t kCheckBudget = uint64_t{1} << 24;
// Pair-adjustment subtables stb_truetype walks for each kerning query.
constexpr int kMaxPairSubtables = 4096;

bool IsFontTag(const FontBytes& b, uint64_t p) {
    if (!b.Has(p, 4)) return false;
    const uint32_t tag = b.U32(p);
    return tag == 0x00010000 || tag == FontTag("1\0\0\0") || tag == FontTag("typ1") || tag == FontTag("OTTO") ||
           tag == FontTag("true");
}

// A component of a composite glyph and the transform stb_truetype applies to its points:
// x' = m (a x + c y + e), y' = n (b x + d y + f), m and n the lengths of (a, b) and (c, d).
struct Component {
    uint16_t glyph;
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

class FaceChecker {
public:
    FaceChecker(const uint8_t* data, size_t size) : data_(data), b_(data, size) {}

    std::optional<FaceLayout> Check(uint32_t faceOffset);

private:
    bool Spend(uint64_t steps) {
        work_ += steps;
        return work_ <= kCheckBudget;
    }
    // A table is usable when it lies inside the data; `minimum` bytes must be there.
    bool Inside(const FaceTable& t, uint64_t minimum) const {
        return t.present() && t.length >= minimum && b_.Has(t.offset, t.length);
    }
    bool FindTables(uint32_t faceOffset, FaceLayout& layout);
    bool CheckMetrics(const FaceLayout& layout);
    bool CheckCmap(const FaceTable& cmap);
    bool CheckCmapSubtable(uint64_t sub, uint64_t end);
    bool CheckGlyphs(const FaceLayout& layout);
    bool CheckSimpleGlyph(uint64_t g, uint64_t end, int contours, int& vertices, int& extent);
    bool CheckCompositeGlyph(uint64_t g, uint64_t end, std::vector<Component>& components);
    bool CheckKern(const FaceTable& kern);
    bool CheckGpos(const FaceTable& gpos);
    bool CheckPairSubtable(uint64_t table, uint64_t end);
    bool CoverageMaxIndex(uint64_t coverage, uint64_t end, int64_t& maxIndex);
    bool CheckClassDef(uint64_t classDef, uint64_t end);

    const uint8_t* data_;
    FontBytes b_;
    uint64_t work_ = 0;
};

bool FaceChecker::FindTables(uint32_t faceOffset, FaceLayout& layout) {
    if (!b_.Has(faceOffset, 12)) return false;
    const uint32_t tableCount = b_.U16(faceOffset + 4);
    const uint64_t directory = uint64_t{faceOffset} + 12;
    if (!b_.Has(directory, uint64_t{16} * tableCount) || !Spend(tableCount)) return false;
    struct Wanted {
        uint32_t tag;
        FaceTable* table;
    };
    const Wanted wanted[] = {{FontTag("cmap"), &layout.cmap}, {FontTag("loca"), &layout.loca},
                             {FontTag("head"), &layout.head}, {FontTag("glyf"), &layout.glyf},
                             {FontTag("hhea"), &layout.hhea}, {FontTag("hmtx"), &layout.hmtx},
                             {FontTag("kern"), &layout.kern}, {FontTag("GPOS"), &layout.gpos},
                             {FontTag("maxp"), &layout.maxp}, {FontTag("CFF "), &layout.cff}};
    for (const Wanted& w : wanted) {
        for (uint32_t i = 0; i < tableCount; ++i) {
            const uint64_t record = directory + uint64_t{16} * i;
            if (b_.U32(record) != w.tag) continue;
            w.table->offset = b_.U32(record + 8);
            w.table->length = b_.U32(record + 12);
            // A table that stb_truetype would find must lie wholly inside the data.
            if (w.table->present() && !b_.Has(w.table->offset, w.table->length)) return false;
            break;
        }
    }
    return true;
}

bool FaceChecker::CheckMetrics(const FaceLayout& layout) {
    if (!Inside(layout.head, 54) || !Inside(layout.hhea, 36) || !Inside(layout.maxp, 6)) return false;
    if (layout.numGlyphs < 1) return false;
    // The line layout divides by ascent - descent.
    const int ascent = b_.S16(layout.hhea.offset + 4), descent = b_.S16(layout.hhea.offset + 6);
    if (ascent - descent <= 0) return false;
    // Glyphs at or past the long-metrics count read their advance from the last long entry.
    const uint64_t longCount = b_.U16(layout.hhea.offset + 34);
    const uint64_t glyphs = static_cast<uint64_t>(layout.numGlyphs);
    if (longCount < 1) return false;
    const uint64_t needed = glyphs <= longCount ? 4 * glyphs : 4 * longCount + 2 * (glyphs - longCount);
    return Inside(layout.hmtx, needed);
}

bool FaceChecker::CheckCmap(const FaceTable& cmap) {
    if (!Inside(cmap, 4)) return false;
    const uint64_t end = uint64_t{cmap.offset} + cmap.length;
    const uint32_t records = b_.U16(cmap.offset + 2);
    if (!b_.Has(cmap.offset + 4, uint64_t{8} * records) || uint64_t{cmap.offset} + 4 + 8ull * records > end)
        return false;
    // stb_truetype keeps the last record it understands: Unicode, or Windows BMP or full repertoire.
    std::optional<uint64_t> chosen;
    for (uint32_t i = 0; i < records; ++i) {
        const uint64_t record = uint64_t{cmap.offset} + 4 + 8ull * i;
        const uint32_t platform = b_.U16(record), encoding = b_.U16(record + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            chosen = uint64_t{cmap.offset} + b_.U32(record + 4);
    }
    return chosen && CheckCmapSubtable(*chosen, end);
}

bool FaceChecker::CheckCmapSubtable(uint64_t sub, uint64_t end) {
    auto inside = [&](uint64_t p, uint64_t n) { return p <= end && n <= end - p; };
    if (!inside(sub, 2)) return false;
    switch (b_.U16(sub)) {
        case 0: {
            if (!inside(sub, 4)) return false;
            const uint32_t bytes = b_.U16(sub + 2);
            return bytes <= 6 || inside(sub, bytes);
        }
        case 6:
            return inside(sub, 10) && inside(sub, 10 + 2ull * b_.U16(sub + 8));
        case 4: {
            if (!inside(sub, 14)) return false;
            const uint32_t segments = b_.U16(sub + 6) >> 1;
            const uint32_t searchRange = b_.U16(sub + 8) >> 1, rangeShift = b_.U16(sub + 12) >> 1;
            // The binary search steps by these header values; they must keep it on the segments.
            if (segments < 1 || rangeShift >= segments || searchRange + rangeShift > segments) return false;
            if (!inside(sub, 16 + 8ull * segments) || !Spend(segments)) return false;
            for (uint32_t i = 0; i < segments; ++i) {
                const uint32_t last = b_.U16(sub + 14 + 2ull * i);
                const uint32_t start = b_.U16(sub + 16 + 2ull * segments + 2ull * i);
                const uint64_t rangeOffsetAt = sub + 16 + 6ull * segments + 2ull * i;
                const uint32_t rangeOffset = b_.U16(rangeOffsetAt);
                if (rangeOffset == 0 || start > last) continue;
                if (!inside(rangeOffsetAt + rangeOffset, 2ull * (last - start) + 2)) return false;
            }
            return true;
        }
        case 12:
        case 13:
            return inside(sub, 16) && inside(sub + 16, 12ull * b_.U32(sub + 12));
        default:
            return false;
    }
}

// Mirrors stb_truetype's reading of a simple glyph: flags with repeats, then x and y deltas of
// one or two bytes, then the walk over contour starts that looks one point ahead. `extent` is
// the largest coordinate magnitude of its points as stb_truetype stores them (16 bits).
bool FaceChecker::CheckSimpleGlyph(uint64_t g, uint64_t end, int contours, int& vertices, int& extent) {
    auto inside = [&](uint64_t p, uint64_t n) { return p <= end && n <= end - p; };
    const uint64_t endPoints = g + 10;
    if (!inside(endPoints, 2ull * contours + 2)) return false;
    const uint64_t instructions = b_.U16(endPoints + 2ull * contours);
    uint64_t p = endPoints + 2ull * contours + 2 + instructions;
    const int points = 1 + b_.U16(endPoints + 2ull * contours - 2);
    if (!Spend(static_cast<uint64_t>(points))) return false;
    std::vector<uint8_t> flags(points);
    uint8_t flag = 0;
    int repeat = 0;
    for (int i = 0; i < points; ++i) {
        if (repeat == 0) {
            if (!inside(p, 1)) return false;
            flag = b_.U8(p++);
            if (flag & 8) {
                if (!inside(p, 1)) return false;
                repeat = b_.U8(p++);
            }
        } else {
            --repeat;
        }
        flags[i] = flag;
    }
    extent = 0;
    for (const int axis : {0, 1}) {
        const uint8_t shortBit = axis ? 4 : 2, sameBit = axis ? 32 : 16;
        int coordinate = 0;
        for (const uint8_t f : flags) {
            if (f & shortBit) {
                if (!inside(p, 1)) return false;
                const int delta = b_.U8(p++);
                coordinate += (f & sameBit) ? delta : -delta;
            } else if (!(f & sameBit)) {
                if (!inside(p, 2)) return false;
                coordinate += b_.S16(p);
                p += 2;
            }
            extent = std::max(extent, std::abs(static_cast<int>(static_cast<int16_t>(coordinate))));
        }
    }
    int nextStart = 0, contour = 0;
    for (int i = 0; i < points; ++i) {
        if (nextStart != i) continue;
        if (!(flags[i] & 1)) {
            // A contour starting off the curve takes its start from the next point.
            if (i + 1 >= points) return false;
            if (flags[i + 1] & 1) ++i;
        }
        nextStart = 1 + b_.U16(endPoints + 2ull * contour);
        ++contour;
    }
    vertices = points + 2 * contours;
    return true;
}

// Mirrors stb_truetype's reading of a composite glyph's component records (which skips the
// arguments of a component placed by point numbers).
bool FaceChecker::CheckCompositeGlyph(uint64_t g, uint64_t end, std::vector<Component>& components) {
    auto inside = [&](uint64_t p, uint64_t n) { return p <= end && n <= end - p; };
    auto f2dot14 = [&](uint64_t at) { return static_cast<double>(static_cast<float>(b_.S16(at)) / 16384.0f); };
    uint64_t p = g + 10;
    for (bool more = true; more;) {
        if (!inside(p, 4) || components.size() >= static_cast<size_t>(kMaxGlyphComponents) || !Spend(1)) return false;
        const uint32_t flags = b_.U16(p);
        Component c{b_.U16(p + 2)};
        p += 4;
        if (flags & 2) {
            const bool words = flags & 1;
            if (!inside(p, words ? 4 : 2)) return false;
            c.e = words ? b_.S16(p) : static_cast<int8_t>(b_.U8(p));
            c.f = words ? b_.S16(p + 2) : static_cast<int8_t>(b_.U8(p + 1));
            p += words ? 4 : 2;
        }
        if (flags & 8) {
            if (!inside(p, 2)) return false;
            c.a = c.d = f2dot14(p);
            p += 2;
        } else if (flags & 64) {
            if (!inside(p, 4)) return false;
            c.a = f2dot14(p), c.d = f2dot14(p + 2);
            p += 4;
        } else if (flags & 128) {
            if (!inside(p, 8)) return false;
            c.a = f2dot14(p), c.b = f2dot14(p + 2), c.c = f2dot14(p + 4), c.d = f2dot14(p + 6);
            p += 8;
        }
        components.push_back(c);
        more = flags & 32;
    }
    return true;
}

bool FaceChecker::CheckGlyphs(const FaceLayout& layout) {
    const uint32_t locFormat = b_.U16(layout.head.offset + 50);
    if (locFormat > 1) return false;
    const uint64_t glyphs = static_cast<uint64_t>(layout.numGlyphs);
    const uint64_t entry = locFormat ? 4 : 2;
    if (!Inside(layout.loca, (glyphs + 1) * entry) || !Spend(glyphs)) return false;
    const uint64_t glyfEnd = uint64_t{layout.glyf.offset} + layout.glyf.length;
    auto locaAt = [&](uint64_t i) {
        return locFormat ? uint64_t{b_.U32(layout.loca.offset + 4 * i)}
                         : uint64_t{b_.U16(layout.loca.offset + 2 * i)} * 2;
    };

    // Per glyph: the vertices it expands to once composites are resolved (-1 not yet known),
    // its largest coordinate magnitude, and how deep its composites nest.
    std::vector<int64_t> expanded(glyphs, 0);
    std::vector<double> extent(glyphs, 0);
    std::vector<int> height(glyphs, 0);
    std::vector<std::vector<Component>> components(glyphs);
    for (uint64_t i = 0; i < glyphs; ++i) {
        const uint64_t start = locaAt(i);
        if (start == locaAt(i + 1)) continue;
        const uint64_t g = layout.glyf.offset + start;
        if (g > glyfEnd || glyfEnd - g < 10) return false;
        const int contours = b_.S16(g);
        if (contours > 0) {
            int vertices = 0, magnitude = 0;
            if (!CheckSimpleGlyph(g, glyfEnd, contours, vertices, magnitude)) return false;
            expanded[i] = vertices;
            extent[i] = magnitude;
        } else if (contours < 0) {
            if (!CheckCompositeGlyph(g, glyfEnd, components[i])) return false;
            expanded[i] = -1;
        }
    }

    // Resolve composites depth first, as stb_truetype recurses into them: no cycles, bounded
    // nesting and size, and transformed points that still fit the 16-bit coordinates they are
    // stored in.
    std::vector<uint8_t> visiting(glyphs, 0);
    std::function<bool(uint64_t, int)> resolve = [&](uint64_t glyph, int depth) {
        if (expanded[glyph] >= 0) return true;
        if (visiting[glyph] || depth > kMaxCompositeDepth) return false;
        visiting[glyph] = 1;
        int64_t total = 0;
        int nesting = 1;
        double magnitude = 0;
        for (const Component& c : components[glyph]) {
            // stb_truetype draws nothing for a component past the glyph count.
            if (c.glyph >= glyphs) continue;
            if (!resolve(c.glyph, depth + 1)) return false;
            total += expanded[c.glyph];
            nesting = std::max(nesting, height[c.glyph] + 1);
            if (total > kMaxGlyphVertices || nesting > kMaxCompositeDepth) return false;
            const double inner = extent[c.glyph];
            const double x = std::hypot(c.a, c.b) * ((std::abs(c.a) + std::abs(c.c)) * inner + std::abs(c.e));
            const double y = std::hypot(c.c, c.d) * ((std::abs(c.b) + std::abs(c.d)) * inner + std::abs(c.f));
            if (x >= 32767 || y >= 32767) return false;
            magnitude = std::max({magnitude, x, y});
        }
        visiting[glyph] = 0;
        expanded[glyph] = total;
        extent[glyph] = magnitude;
        height[glyph] = nesting;
        return true;
    };
    for (uint64_t i = 0; i < glyphs; ++i) {
        if (!resolve(i, 0) || expanded[i] > kMaxGlyphVertices) return false;
    }
    return true;
}

bool FaceChecker::CheckKern(const FaceTable& kern) {
    if (!Inside(kern, 4)) return false;
    if (b_.U16(kern.offset + 2) < 1) return true;
    if (kern.length < 10) return false;
    if (b_.U16(kern.offset + 8) != 1) return true;
    return kern.length >= 12 && kern.length >= 18 + 6ull * b_.U16(kern.offset + 10);
}

bool FaceChecker::CoverageMaxIndex(uint64_t coverage, uint64_t end, int64_t& maxIndex) {
    auto inside = [&](uint64_t p, uint64_t n) { return p <= end && n <= end - p; };
    maxIndex = -1;
    if (!inside(coverage, 4)) return false;
    const uint32_t format = b_.U16(coverage), count = b_.U16(coverage + 2);
    if (format == 1) {
        if (!inside(coverage + 4, 2ull * count)) return false;
        maxIndex = static_cast<int64_t>(count) - 1;
    } else if (format == 2) {
        if (!inside(coverage + 4, 6ull * count) || !Spend(count)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t range = coverage + 4 + 6ull * i;
            const int64_t first = b_.U16(range), last = b_.U16(range + 2), startIndex = b_.U16(range + 4);
            if (first <= last) maxIndex = std::max(maxIndex, startIndex + last - first);
        }
    }
    return true;
}

bool FaceChecker::CheckClassDef(uint64_t classDef, uint64_t end) {
    auto inside = [&](uint64_t p, uint64_t n) { return p <= end && n <= end - p; };
    if (!inside(classDef, 2)) return false;
    const uint32_t format = b_.U16(classDef);
    if (format == 1) return inside(classDef, 6) && inside(classDef + 6, 2ull * b_.U16(classDef + 4));
    if (format == 2) return inside(classDef, 4) && inside(classDef + 4, 6ull * b_.U16(classDef + 2));
    return true;
}

// One pair-adjustment subtable. stb_truetype reads the coverage, then for format 1 the pair set
// offset of the coverage index before comparing it with the pair set count, so every index the
// coverage can give must have a pair set; for format 2 both class definitions and the class
// matrix.
bool FaceChecker::CheckPairSubtable(uint64_t table, uint64_t end) {
    auto inside = [&](uint64_t p, uint64_t n) { return p <= end && n <= end - p; };
    if (!inside(table, 4)) return false;
    int64_t maxIndex = -1;
    if (!CoverageMaxIndex(table + b_.U16(table + 2), end, maxIndex)) return false;
    const uint32_t format = b_.U16(table);
    if (format != 1 && format != 2) return true;
    if (!inside(table, 8)) return false;
    if (b_.U16(table + 4) != 4 || b_.U16(table + 6) != 0) return true;
    if (format == 1) {
        if (!inside(table, 10)) return false;
        const uint32_t pairSets = b_.U16(table + 8);
        if (maxIndex >= static_cast<int64_t>(pairSets) || !inside(table + 10, 2ull * pairSets) || !Spend(pairSets))
            return false;
        for (uint32_t i = 0; i < pairSets; ++i) {
            const uint64_t pairSet = table + b_.U16(table + 10 + 2ull * i);
            if (!inside(pairSet, 2) || !inside(pairSet + 2, 4ull * b_.U16(pairSet))) return false;
        }
        return true;
    }
    if (!inside(table, 16)) return false;
    if (!CheckClassDef(table + b_.U16(table + 8), end) || !CheckClassDef(table + b_.U16(table + 10), end)) return false;
    return inside(table + 16, 2ull * b_.U16(table + 12) * b_.U16(table + 14));
}

bool FaceChecker::CheckGpos(const FaceTable& gpos) {
    if (!Inside(gpos, 4)) return false;
    if (b_.U16(gpos.offset) != 1 || b_.U16(gpos.offset + 2) != 0) return true;
    const uint64_t end = uint64_t{gpos.offset} + gpos.length;
    auto inside = [&](uint64_t p, uint64_t n) { return p <= end && n <= end - p; };
    if (!inside(gpos.offset, 10)) return false;
    const uint64_t lookupList = gpos.offset + b_.U16(gpos.offset + 8);
    if (!inside(lookupList, 2)) return false;
    const uint32_t lookups = b_.U16(lookupList);
    if (!inside(lookupList + 2, 2ull * lookups) || !Spend(lookups)) return false;
    std::set<uint64_t> checked;
    int pairSubtables = 0;
    for (uint32_t i = 0; i < lookups; ++i) {
        const uint64_t lookup = lookupList + b_.U16(lookupList + 2 + 2ull * i);
        if (!inside(lookup, 6)) return false;
        if (b_.U16(lookup) != 2) continue;
        const uint32_t subtables = b_.U16(lookup + 4);
        if (!inside(lookup + 6, 2ull * subtables)) return false;
        pairSubtables += static_cast<int>(subtables);
        if (pairSubtables > kMaxPairSubtables) return false;
        for (uint32_t k = 0; k < subtables; ++k) {
            const uint64_t table = lookup + b_.U16(lookup + 6 + 2ull * k);
            if (!checked.insert(table).second) continue;
            if (!CheckPairSubtable(table, end)) return false;
        }
    }
    return true;
}

std::optional<FaceLayout> FaceChecker::Check(uint32_t faceOffset) {
    FaceLayout layout;
    if (!FindTables(faceOffset, layout)) return std::nullopt;
    if (!layout.cmap.present() || !layout.head.present() || !layout.hhea.present() || !layout.hmtx.present())
        return std::nullopt;
    if (Inside(layout.maxp, 6)) layout.numGlyphs = b_.U16(layout.maxp.offset + 4);
    if (!CheckMetrics(layout) || !CheckCmap(layout.cmap)) return std::nullopt;
    if (layout.glyf.present()) {
        if (!CheckGlyphs(layout)) return std::nullopt;
    } else if (!layout.cff.present() ||
               !CffTableIsSound(data_ + layout.cff.offset, layout.cff.length, layout.numGlyphs)) {
        return std::nullopt;
    }
    if (layout.kern.present() && !CheckKern(layout.kern)) return std::nullopt;
    if (layout.gpos.present() && !CheckGpos(layout.gpos)) return std::nullopt;
    return layout;
}

}  // namespace

std::optional<uint32_t> FaceOffsetForIndex(const uint8_t* data, size_t size, int index) {
    const FontBytes b(data, size);
    if (IsFontTag(b, 0)) return index == 0 ? std::optional<uint32_t>(0) : std::nullopt;
    if (!b.Has(0, 12) || b.U32(0) != FontTag("ttcf")) return std::nullopt;
    const uint32_t version = b.U32(4);
    if (version != 0x00010000 && version != 0x00020000) return std::nullopt;
    const int32_t count = static_cast<int32_t>(b.U32(8));
    if (index < 0 || index >= count || !b.Has(12 + 4ull * index, 4)) return std::nullopt;
    return b.U32(12 + 4ull * index);
}

std::optional<FaceLayout> CheckFace(const uint8_t* data, size_t size, uint32_t faceOffset) {
    return FaceChecker(data, size).Check(faceOffset);
}
