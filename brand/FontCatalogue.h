// The fonts the brand text can be drawn in: the built-in pixel font, the fonts embedded in the
// library, then the fonts installed on the machine. Built once per process, then read-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One catalogue entry. An entry with neither data nor a path is drawn with the pixel font.
struct FontEntry {
    std::string name;                     // UTF-8; the "Font" option's label
    std::string path;                     // font file; empty for built-in and embedded entries
    int faceIndex = 0;                    // face inside a collection file
    const unsigned char* data = nullptr;  // embedded font file; null otherwise
    uint64_t size = 0;                    // byte size of the embedded file; 0 otherwise
};

// The process-wide catalogue (at most 700 entries; the first nine are always the built-in
// pixel font and the eight embedded fonts). The first call builds it.
const std::vector<FontEntry>& FontCatalogue();

// Catalogue size limit, and the limit on faces collected from font folders while building it.
constexpr size_t kMaxCatalogueEntries = 700;
constexpr size_t kMaxCollectedFaces = 4000;

// The eight fonts embedded in the library, in catalogue order (entries 1 to 8).
const std::vector<FontEntry>& EmbeddedFontEntries();

// The embedded entry whose face stands in for characters another face lacks.
const FontEntry& FallbackFontEntry();

// A catalogue over the given font folders, scanned in order and recursively (depth below 4):
// "Built-in Pixel", the embedded fonts, then the faces of the folders' .ttf, .otf and .ttc files
// sorted by name byte by byte, one per distinct name, up to 700 entries in all.
std::vector<FontEntry> BuildFontCatalogue(const std::vector<std::string>& folders);

// The catalogue entry a "Font" parameter value selects: rounded half away from zero, below 1
// (or non-finite) the pixel font, above the last index the last entry.
const FontEntry& SelectFontEntry(float fontValue);
