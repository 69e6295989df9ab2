// Sizes of the optional passes' targets: the history echoes and the effect memory follow the
// host viewport, the pre-pass follows the scaled render size but stays at least 720 pixels
// high unless the output itself is lower. Every side is at least 8 texels and every size
// keeps within its pixel budget.
#pragma once

#include "framework/FieldGrid.h"

namespace fx {

constexpr double kPrePassMinHeight = 720.0;

// The echo ring's and the state pair's size for a w x h host viewport:
// (max(8, round(w * scale)), max(8, round(h * scale))) within the 1920 x 1080 budget.
GridSize ViewportTargetSize(int w, int h, float scale);

struct PreSizing {
    float scale;     // relative to the scaled render size
    int budget;      // pixels
    GridSize fixed;  // used as it is when its width is above 0
};

// The pre-pass size for a scaled render size sw x sh; `unclampedHeight` is the scaled render
// height before its minimum of 16.
GridSize PreSize(GridSize scaled, int unclampedHeight, const PreSizing& sizing);

}  // namespace fx
