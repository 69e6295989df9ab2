// Where the render tool's output pictures go.
#pragma once

#include "host/Picture.h"

namespace render {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Takes one rendered picture (rows top first); throws on a write failure.
    virtual void Write(const host::Picture& picture) = 0;
    // Called once after the last picture.
    virtual void Finish() {}
};

}  // namespace render
