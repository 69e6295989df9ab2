// Writes each picture to one PNG file (8-bit RGBA, the alpha kept).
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
