// The catalogue names of the faces in a font file, read from each face's offset table, table
// directory and name table only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FontFileFace {
    std::string name;  // UTF-8
    int faceIndex = 0;
};

// The listed faces of the TrueType, OpenType or collection file at `path` (at most 8 of a
// collection), in offset order. Unreadable, oversized or malformed files and faces give nothing.
std::vector<FontFileFace> ReadFontFileFaces(const std::string& path);

// The entry name a name table gives: the family (typographic family first), followed by a space
// and the style unless the style is empty, "Regular" or "Book". Empty when the family is empty
// or starts with "." (a hidden system face).
std::string FaceNameFromNameTable(const uint8_t* table, size_t size);
