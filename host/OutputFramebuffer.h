// The host's output: a framebuffer object with one RGBA8 colour texture that the plugin draws
// into. Needs the owning GL context current for its whole life.
#pragma once

#include "host/Picture.h"

#include <cstdint>

namespace host {

class OutputFramebuffer {
public:
    OutputFramebuffer(uint32_t width, uint32_t height);
    ~OutputFramebuffer();
    OutputFramebuffer(const OutputFramebuffer&) = delete;
    OutputFramebuffer& operator=(const OutputFramebuffer&) = delete;

    // Binds it for drawing and reading, sets the viewport to its full size and clears it to
    // transparent black, as a host does before it hands the frame to the plugin.
    void BindAndClear();
    // The pixels, rows top first (read bottom-up from GL and flipped). Leaves the read
    // framebuffer binding as it was.
    Picture Read() const;

    uint32_t Handle() const { return framebuffer_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

private:
    uint32_t width_;
    uint32_t height_;
    uint32_t texture_ = 0;
    uint32_t framebuffer_ = 0;
};

}  // namespace host
