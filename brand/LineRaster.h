// One brand line (UTF-8 text) in one catalogue font turned into 8-bit coverage for a row of the
// brand texture. Plain CPU work, safe to call from any thread (the caches lock themselves).
#pragma once

#include "brand/FontCatalogue.h"

#include <cstdint>
#include <string>
#include <vector>

// A rasterised line: width x height coverage bytes, row-major, top row first.
struct LineBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

// The content of one brand-texture row: rowWidth x rowHeight bytes (top row first), the line
// copied to its top-left corner (shrunk to the row's width when wider), and the width in
// texels the line takes (0 for an empty text or a font that cannot be drawn).
struct RowRaster {
    std::vector<uint8_t> pixels;
    int width = 0;
};

RowRaster RasteriseRow(const FontEntry& entry, int rowWidth, int rowHeight, const std::string& text);
