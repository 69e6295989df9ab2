// Before and after: each frame's input, as the first plugin of the chain took it, written just
// before the frame itself, so a contact sheet of two tiles shows the input beside the output.
#pragma once

#include "host/render/FrameSink.h"
#include "host/render/FrameSource.h"

namespace render {

// A source that keeps the last picture it gave.
class RecordingSource : public FrameSource {
public:
    explicit RecordingSource(FrameSource& source) : source_(source) {}
    host::Picture Frame(double seconds) override;
    bool AtEnd() const override { return source_.AtEnd(); }
    const host::Picture& Last() const { return last_; }

private:
    FrameSource& source_;
    host::Picture last_;
};

class BesideSink : public FrameSink {
public:
    // Both outlive this sink.
    BesideSink(const RecordingSource& inputs, FrameSink& next) : inputs_(inputs), next_(next) {}
    // The recorded input stretched over the output's size (as a host's input is stretched over
    // the effect's viewport), then the output.
    void Write(const host::Picture& picture) override;
    void Finish() override { next_.Finish(); }

    // Bilinear resampling of a premultiplied picture to width x height (pixel centres aligned).
    static host::Picture Stretched(const host::Picture& picture, uint32_t width, uint32_t height);

private:
    const RecordingSource& inputs_;
    FrameSink& next_;
};

}  // namespace render
