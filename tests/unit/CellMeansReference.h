// The cell grid body detection searches, computed on the CPU from a whole read-back field:
// the reference the GPU cell-means pass is held to, and a way for detector tests to paint
// fields texel by texel.
#pragma once

#include <vector>

struct CellGrid {
    int cols = 0;
    int rows = 0;
    std::vector<float> means;  // cols x rows, rows from the bottom
};

// Means of channel `channel` of `rgba` (width x height RGBA floats, rows from the bottom) over
// the whole 4 x 4-texel cells, each summed as the GPU pass sums it: the texels of a row in
// pairs, then the rows in pairs, then scaled by 1/16, all in floats.
CellGrid CellMeansOf(const std::vector<float>& rgba, int width, int height, int channel);
