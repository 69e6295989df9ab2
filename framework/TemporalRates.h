// Per-frame rates of the temporal filters, raised to the power 60 x frame step so that their
// speed in seconds is the same at any frame rate.
#pragma once

namespace fx {

// Edge smoothing at or below this counts as off.
constexpr float kEdgeSmoothOff = 0.001f;

// Least share of the new value a smoothing pass takes per frame for `Edge_Smooth` e:
// 1 - (0.9 e)^(60 dt). 0.28 at e = 0.8 and 60 fps; 1 (no smoothing) when e is 0 or below.
float EdgeSmoothRate(float edgeSmooth, float frameStep);

// Trail decay per frame for a per-frame decay d at 60 fps, d limited to 0..0.999.
float DecayPerFrame(float decayAt60, float frameStep);

}  // namespace fx
