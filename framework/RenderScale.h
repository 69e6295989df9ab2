// Resolution of the main pass: the `Render_Scale` choice, and the automatic rule that keeps
// about a 4K pixel count on larger outputs.
#pragma once

#include "framework/FieldGrid.h"

namespace fx {

// Scales at or above this draw straight into the host framebuffer.
constexpr float kFullScaleThreshold = 0.999f;

// Scale for a viewport of w x h from the `Render_Scale` value (option position, rounded):
// 1 "Full", 2 "75%", 3 "50%"; 0 "Auto" and anything else: automatic.
float RenderScaleFor(float renderScaleOption, int w, int h);

// The scaled render size, each side rounded and at least 16.
GridSize ScaledRenderSize(int w, int h, float scale);

}  // namespace fx
