// The built-in demo scene: two people in front of a dim room, one walking across and back, one
// standing and waving. Drawn on the CPU at any size; the picture depends on time only, so the
// same time always gives the same picture. Premultiplied: the figures are opaque with
// anti-aliased edges, the room behind them is partly transparent (alpha 0.3).
#pragma once

#include "host/render/FrameSource.h"

#include <cstdint>
#include <vector>

namespace render {

class DemoScene : public FrameSource {
public:
    DemoScene(uint32_t width, uint32_t height);
    host::Picture Frame(double seconds) override;

    // A body part: a line segment with a radius, in scene units (height of the frame = 1,
    // origin at the top left, y downwards).
    struct Capsule {
        float ax, ay, bx, by, radius;
        float r, g, b;
    };

private:
    void DrawRoom(host::Picture& picture) const;
    void DrawFigure(host::Picture& picture, const std::vector<Capsule>& parts) const;

    uint32_t width_;
    uint32_t height_;
};

}  // namespace render
