// The field-grid targets of the analysis passes, (re)created together whenever the grid
// changes: mask field and blur scratch, the field history pair (`maskField`), the motion pair
// (`motionField`), the physics and spring pairs (`physField`) and the inertia target
// (`inertiaField`). All RGBA16F.
#pragma once

#include "ffgl/gl/OffscreenTarget.h"
#include "framework/FieldGrid.h"
#include "framework/FrameStep.h"
#include "framework/PingPongPair.h"

namespace fx {

class FieldTargets {
public:
    static constexpr GLenum kFormat = GL_RGBA16F;

    // Makes the targets match `grid`; nothing happens when they already do. A re-creation
    // restarts every field history and forgets the frame time. False when any target cannot
    // be created: the next call then starts the whole allocation again.
    bool Ensure(GridSize grid, bool motionField, bool genericInertia, FrameStep& frameStep);
    void Release();

    GridSize Grid() const { return grid_; }

    ffgl::OffscreenTarget mask;
    ffgl::OffscreenTarget blurScratch;
    PingPongPair history{WarmUpCounter::kRestartFrames};
    PingPongPair motion{0};
    PingPongPair physics{0};
    PingPongPair spring{0};  // shares index and warm-up with `physics`: both flip together
    ffgl::OffscreenTarget inertia;

private:
    bool CreateAll(GridSize grid, bool motionField, bool genericInertia);
    bool CreatePhysics(GridSize grid, bool genericInertia);

    GridSize grid_;
};

}  // namespace fx
