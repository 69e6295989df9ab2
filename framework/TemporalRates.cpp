#include "framework/TemporalRates.h"

#include <algorithm>
#include <cmath>

namespace fx {

float EdgeSmoothRate(float edgeSmooth, float frameStep) {
    // A negative base would make the power undefined; below zero means "no smoothing".
    const float keep = std::max(0.0f, 0.9f * edgeSmooth);
    return 1.0f - std::pow(keep, 60.0f * frameStep);
}

float DecayPerFrame(float decayAt60, float frameStep) {
    return std::pow(std::clamp(decayAt60, 0.0f, 0.999f), 60.0f * frameStep);
}

}  // namespace fx
