#include "framework/FieldGrid.h"

#include <algorithm>
#include <cmath>

namespace fx {

GridSize FieldGridFor(uint32_t viewportWidth, uint32_t viewportHeight) {
    const double w = std::max<uint32_t>(viewportWidth, 1);
    const double h = std::max<uint32_t>(viewportHeight, 1);
    const long height = std::lround(h * kFieldGridWidth / w);
    return {kFieldGridWidth, static_cast<int>(std::max<long>(height, kMinFieldGridHeight))};
}

TexelSize FieldTexelOf(GridSize grid) {
    return {1.0f / static_cast<float>(grid.width), 1.0f / static_cast<float>(grid.height)};
}

}  // namespace fx
