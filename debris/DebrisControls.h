// The per-frame values the debris passes run on, made safe from what the host sent: every
// parameter within its range (NaN at its default) and a frame step within the frame
// pipeline's bounds, so no value can put NaN or infinity into the pieces' state.
#pragma once

#include "framework/DebrisPasses.h"

namespace debris {

struct DebrisControls {
    float amount = 0.0f;   // `Debris`, 0..1
    float collide = 1.0f;  // `Collide`, 0..1
    float ground = 1.0f;   // `Ground`, 0..1
    float inertia = 1.0f;  // `Inertia`, 0..2
    float dt = 1.0f / 60.0f;

    static DebrisControls From(const fx::DebrisFrame& frame);
};

}  // namespace debris
