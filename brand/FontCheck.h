// Structure checks run on a font face before stb_truetype sees it. stb_truetype trusts every
// offset and count in the file; a face passes only when each table and glyph it can reach lies
// inside the data and every glyph outline is bounded in size and nesting, so that a damaged or
// hostile file can neither make it read outside the data nor keep it busy without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Limits on what one glyph may expand to. Real fonts stay far below them (glyphs of a few
// hundred vertices, composites of a few parts); past them stb_truetype's work on one glyph
// (which copies the growing vertex list for every component) would reach seconds.
constexpr int kMaxGlyphVertices = 16384;
constexpr int kMaxGlyphComponents = 64;
constexpr int kMaxCompositeDepth = 8;

// The offset of face `index` in a font file, as stb_truetype finds it: 0 for index 0 of a plain
// font file, the collection's offset entry for an index below a "ttcf" collection's face count.
// Empty for any other index or a header that does not fit in the data.
std::optional<uint32_t> FaceOffsetForIndex(const uint8_t* data, size_t size, int index);

// The face's tables as stb_truetype locates them (first directory entry of each tag, offset 0
// meaning absent), with their lengths.
struct FaceTable {
    uint32_t offset = 0;
    uint32_t length = 0;
    bool present() const { return offset != 0; }
};

struct FaceLayout {
    FaceTable cmap, loca, head, glyf, hhea, hmtx, kern, gpos, maxp, cff;
    int numGlyphs = 0;
};

// Checks the face at `faceOffset`; on success returns where its tables are.
std::optional<FaceLayout> CheckFace(const uint8_t* data, size_t size, uint32_t faceOffset);
