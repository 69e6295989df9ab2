// Where the render tool's input pictures come from: anything that can give the picture for a
// moment in time at the output size.
#pragma once

#include "host/Picture.h"

namespace render {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The picture at the given time in seconds, rows top first, premultiplied RGBA.
    virtual host::Picture Frame(double seconds) = 0;
};

}  // namespace render
