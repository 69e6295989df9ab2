// Writes one picture to a PNG file (8-bit RGBA, straight alpha as PNG defines it). The file
// appears under its name only when completely written.
#pragma once

#include "host/render/FrameSink.h"

#include <string>

namespace render {

class PngSink : public FrameSink {
public:
    explicit PngSink(std::string path) : path_(std::move(path)) {}
    void Write(const host::Picture& picture) override;

private:
    std::string path_;
};

}  // namespace render
