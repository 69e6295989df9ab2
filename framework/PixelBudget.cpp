/*
 * Fits a size into a pixel budget while keeping its aspect, apart from rounding and the minimum
 * side.
 */
#include "framework/PixelBudget.h"

#include <algorithm>
#include <cmath>

namespace fx {

GridSize BudgetedSize(int w, int h, double budget) {
    GridSize size{std::max(kMinBudgetedSide, w), std::max(kMinBudgetedSide, h)};
    const double ratio = static_cast<double>(size.width) * size.height / budget;
    if (ratio > 1.0) {
        // Area goes with the square of the side, hence the root: 3840 x 2160 against 1920 x 1080
        // gives ratio 4, factor 0.5 and 1920 x 1080.
        const double factor = 1.0 / std::sqrt(ratio);
        size.width = std::max(kMinBudgetedSide, static_cast<int>(size.width * factor));
        size.height = std::max(kMinBudgetedSide, static_cast<int>(size.height * factor));
    }
    return size;
}

}  // namespace fx
