// One fuzz input through the font paths that read outside data: the face loader and its
// structure checks, glyph rendering, line layout and shrinking, the pixel font, UTF-8 decoding
// and the name-table reader. Shared by the libFuzzer target and the seeded mutation run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FuzzOutcome {
    bool faceUsable = false;
    int linesDrawn = 0;
};

// Input layout: byte 0 the text length (low 6 bits) and face index (bit 6), byte 1 the pixel
// height, then the text, then the font file.
FuzzOutcome FuzzFontInput(const uint8_t* data, size_t size);

// Wraps a font file and a text into that layout.
std::vector<uint8_t> MakeFuzzInput(const std::vector<uint8_t>& font, const std::vector<uint8_t>& text, int faceIndex,
                                   int pixelHeight);
