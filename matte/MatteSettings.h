// The NX7 Alpha parameters as the passes use them: host values made sound (NaN, out of range),
// the matte's threshold window, the smoothing rates per frame and the network's update rhythm.
#pragma once

namespace matte {

enum class Reach { WholeBody = 0, Near = 1 };
enum class ModelChoice { General = 0, Landscape = 1 };
enum class OutputMode { MatteInAlpha = 0, ShowMatte = 1, CutOutOverBlack = 2 };

// Raw host values in host order; see AlphaEffect for names, ranges and defaults.
struct RawSettings {
    float reach = 0.0f;
    float people = 4.0f;
    float model = 0.0f;
    float threshold = 0.5f;
    float softness = 0.2f;
    float smoothing = 0.6f;
    float edgeRefine = 0.8f;
    float updateInterval = 1.0f;
    float output = 0.0f;
};

struct MatteSettings {
    Reach reach = Reach::WholeBody;
    int people = 4;  // 1..kMaxPeople crops of "Whole Body"
    ModelChoice model = ModelChoice::General;
    // The probability window that becomes the matte's 0..1 ramp; low < high always.
    float windowLow = 0.4f;
    float windowHigh = 0.6f;
    float smoothing = 0.6f;   // 0..1
    float edgeRefine = 0.8f;  // 0..1
    int updateInterval = 1;   // 1..kMaxUpdateInterval frames per network run
    OutputMode output = OutputMode::MatteInAlpha;
};

constexpr int kMaxUpdateInterval = 8;
constexpr int kMaxPeople = 6;

// A value that is not a number, or lies outside its range, falls back to the default or the
// nearest bound; option values round to the nearest element.
MatteSettings SanitiseSettings(const RawSettings& raw);

// Shares of the new matte per frame for a frame step in seconds: `still` where the matte barely
// changes (flicker of a still person is held back), `moving` where it changes by a lot (a moving
// arm follows at once). Both are per-frame rates at 60 fps raised to the power 60 x step, and
// `moving` is never below `still`. Smoothing 0 takes the new matte as it is.
struct SmoothingRates {
    float still = 1.0f;
    float moving = 1.0f;
};
SmoothingRates SmoothingRatesFor(float smoothing, float frameStep);

// The guided filter's regularisation for an edge refinement of 0..1: larger keeps the matte's
// own shape, smaller lets the picture's edges through.
float GuidedEpsilon(float edgeRefine);

}  // namespace matte
