/*
 * Chooses the scale of the main render from the user's option or the pixel count, and turns it
 * into a size.
 */
#include "framework/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace fx {
namespace {

constexpr double kAutoPixelBudget = 3840.0 * 2160.0;
constexpr double kAutoScaleLimit = 0.92;  // closer to 1 is not worth an extra blit
constexpr int kMinScaledSide = 16;

float AutomaticScale(int w, int h) {
    const double pixels = static_cast<double>(w) * static_cast<double>(h);
    if (pixels <= 1.0) return 1.0f;
    // The root turns a ratio of areas into one of sides. 7680 x 4320 has four times the budget and
    // gets 0.5; 4096 x 2160 would get about 0.97, which is above the limit, so it stays at 1.
    const double scale = std::sqrt(kAutoPixelBudget / pixels);
    return scale < kAutoScaleLimit ? static_cast<float>(scale) : 1.0f;
}

int ScaledSide(int side, float scale) {
    return std::max(kMinScaledSide, static_cast<int>(std::lround(static_cast<double>(side) * scale)));
}

}  // namespace

float RenderScaleFor(float renderScaleOption, int w, int h) {
    switch (std::lround(renderScaleOption)) {
        case 1:
            return 1.0f;
        case 2:
            return 0.75f;
        case 3:
            return 0.5f;
        default:
            return AutomaticScale(w, h);
    }
}

GridSize ScaledRenderSize(int w, int h, float scale) { return {ScaledSide(w, scale), ScaledSide(h, scale)}; }

}  // namespace fx
