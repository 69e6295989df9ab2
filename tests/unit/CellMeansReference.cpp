/*
 * Averages one channel of an RGBA float field over 4 x 4-texel cells, adding in a fixed order so
 * that results are repeatable.
 */
#include "CellMeansReference.h"

#include <cstddef>

CellGrid CellMeansOf(const std::vector<float>& rgba, int width, int height, int channel) {
    CellGrid grid;
    // Integer division drops texels beyond the last whole cell: a width of 10 gives 2 columns.
    grid.cols = width / 4;
    grid.rows = height / 4;
    grid.means.resize(static_cast<std::size_t>(grid.cols) * grid.rows);
    const auto at = [&](int x, int y) { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + channel]; };
    for (int row = 0; row < grid.rows; ++row) {
        for (int col = 0; col < grid.cols; ++col) {
            float rowSums[4];
            for (int y = 0; y < 4; ++y) {
                const int tx = col * 4, ty = row * 4 + y;
                // Float addition is not associative, so regrouping these sums could change the
                // last bits.
                rowSums[y] = (at(tx, ty) + at(tx + 1, ty)) + (at(tx + 2, ty) + at(tx + 3, ty));
            }
            grid.means[static_cast<std::size_t>(row) * grid.cols + col] =
                ((rowSums[0] + rowSums[1]) + (rowSums[2] + rowSums[3])) * 0.0625f;
        }
    }
    return grid;
}
