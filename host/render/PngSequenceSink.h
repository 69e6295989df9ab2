// Writes each picture to its own PNG file, named from a pattern whose run of '#' becomes the
// frame number, zero-padded to the run's length (frames/f####.png: f0000.png, f0001.png, ...).
// A run that ends without Finish removes the files it wrote, so a failed render leaves no
// partial sequence behind.
#pragma once

#include "host/render/FrameSink.h"

#include <string>
#include <vector>

namespace render {

class PngSequenceSink : public FrameSink {
public:
    explicit PngSequenceSink(std::string pattern);
    ~PngSequenceSink() override;
    void Write(const host::Picture& picture) override;
    void Finish() override { finished_ = true; }

    // The file name of a frame number.
    std::string FrameName(size_t frame) const;

private:
    std::string head_;
    std::string tail_;
    size_t digits_ = 0;
    std::vector<std::string> written_;
    bool finished_ = false;
};

}  // namespace render
