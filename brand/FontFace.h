// Font faces ready for drawing, loaded once per process: the face cache. A face that cannot be
// read, fails the structure checks or that stb_truetype cannot initialise is kept as unusable,
// so its file is not read again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brand/FontCatalogue.h"
#include "brand/StbTrueType.h"

struct FontFace {
    std::vector<uint8_t> fileBytes;  // a file font's bytes; empty for an embedded font
    const uint8_t* bytes = nullptr;  // the font data: the embedded data or fileBytes
    size_t size = 0;
    stbtt_fontinfo info{};
    int numGlyphs = 0;
    int ascent = 0;   // hhea ascent, font units
    int descent = 0;  // hhea descent, font units (negative below the baseline)
    bool usable = false;
    uint64_t id = 0;  // unique per initialised face in the process: the glyph cache's key

    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
};

// Initialises `face` from its bytes (already set) for face `faceIndex` and gives it a new id.
void InitFontFace(FontFace& face, int faceIndex);

// The face of a catalogue entry with embedded data or a path, from the face cache (created on
// first use under the cache's lock). The reference stays valid for the life of the process.
const FontFace& FaceFor(const FontEntry& entry);

// Bytes of font files the face cache holds now (embedded fonts are not copied).
uint64_t FontFileCacheBytes();

// The fallback face for characters a face lacks: the embedded Be Vietnam Pro Black.
const FontFace& FallbackFace();

// The face's glyph for a code point; 0 (the missing glyph) when it has none.
int GlyphIndex(const FontFace& face, uint32_t codePoint);
