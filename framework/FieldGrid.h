// The analysis grid shared by all fields: a fixed 480 texels wide, as tall as the host
// viewport's aspect asks, so field work does not grow with the output size.
#pragma once

#include <cstdint>

namespace fx {

constexpr int kFieldGridWidth = 480;
constexpr int kMinFieldGridHeight = 16;

struct GridSize {
    int width = 0;
    int height = 0;
    bool operator==(const GridSize& other) const { return width == other.width && height == other.height; }
    bool operator!=(const GridSize& other) const { return !(*this == other); }
};

// Field grid for a host viewport of the given size (each side taken as at least 1).
GridSize FieldGridFor(uint32_t viewportWidth, uint32_t viewportHeight);

struct TexelSize {
    float x = 0.0f;
    float y = 0.0f;
};

// Size of one field texel in uv, the shaders' `fieldTexel`.
TexelSize FieldTexelOf(GridSize grid);

}  // namespace fx
