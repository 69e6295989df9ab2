// Where the render tool's input pictures come from: anything that can give the picture for a
// moment in time. Frames are asked for in order of increasing time, one frame step apart.
#pragma once

#include "host/Picture.h"

namespace render {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The picture at the given time in seconds, rows top first, premultiplied RGBA.
    virtual host::Picture Frame(double seconds) = 0;
    // True when a source of limited length (a video) has no more frames.
    virtual bool AtEnd() const { return false; }
};

}  // namespace render
