#include "matte/MatteSettings.h"

#include <algorithm>
#include <cmath>

namespace matte {
namespace {

float Sound(float value, float fallback, float low, float high) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

int Element(float value, int count) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(std::round(value), 0.0f, static_cast<float>(count - 1)));
}

// The narrowest window: a softness of 0 still gives a ramp one 8-bit step wide, not a jump
// that a probability hovering at the threshold would flip from frame to frame.
constexpr float kMinWindow = 1.0f / 255.0f;

}  // namespace

MatteSettings SanitiseSettings(const RawSettings& raw) {
    const RawSettings defaults;
    MatteSettings s;
    s.reach = static_cast<Reach>(Element(raw.reach, 2));
    s.people = static_cast<int>(std::round(Sound(raw.people, defaults.people, 1.0f, kMaxPeople)));
    s.model = static_cast<ModelChoice>(Element(raw.model, 2));
    const float threshold = Sound(raw.threshold, defaults.threshold, 0.0f, 1.0f);
    const float half = 0.5f * std::max(kMinWindow, Sound(raw.softness, defaults.softness, 0.0f, 1.0f));
    s.windowLow = threshold - half;
    s.windowHigh = threshold + half;
    s.smoothing = Sound(raw.smoothing, defaults.smoothing, 0.0f, 1.0f);
    s.edgeRefine = Sound(raw.edgeRefine, defaults.edgeRefine, 0.0f, 1.0f);
    s.updateInterval =
        static_cast<int>(std::round(Sound(raw.updateInterval, defaults.updateInterval, 1.0f, kMaxUpdateInterval)));
    s.output = static_cast<OutputMode>(Element(raw.output, 3));
    return s;
}

SmoothingRates SmoothingRatesFor(float smoothing, float frameStep) {
    const float power = 60.0f * frameStep;
    SmoothingRates rates;
    // At full smoothing a still matte keeps 95 % per frame (about a third of a second to
    // settle), a moving one 50 %.
    rates.still = 1.0f - std::pow(0.95f * smoothing, power);
    rates.moving = 1.0f - std::pow(0.5f * smoothing, power);
    return rates;
}

float GuidedEpsilon(float edgeRefine) {
    const float loose = 1.0f - edgeRefine;
    return 1e-4f + 0.04f * loose * loose;
}

}  // namespace matte
