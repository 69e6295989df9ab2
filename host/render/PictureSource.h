// A still picture file (PNG, JPEG, and the other formats stb_image reads) as the input of every
// frame, at its own size, its alpha kept (the plugin stretches it over its viewport as a host's
// input would be).
#pragma once

#include "host/render/FrameSource.h"

#include <string>

namespace render {

class PictureSource : public FrameSource {
public:
    // Throws std::runtime_error naming the file and the reason when it cannot be read.
    explicit PictureSource(const std::string& path);
    host::Picture Frame(double) override { return picture_; }
    const host::Picture& Still() const { return picture_; }

    // True when the file is a picture this source can read (by its content, not its name).
    static bool CanRead(const std::string& path);
    // The file's pixels as stored: 8-bit RGBA, straight alpha, rows top first.
    static host::Picture ReadFile(const std::string& path);

private:
    host::Picture picture_;
};

}  // namespace render
