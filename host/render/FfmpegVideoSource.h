// A video file as the input, decoded by an ffmpeg child process that pipes raw RGBA frames,
// resampled to the run's frame rate and scaled to the output size. Frames come in order, one
// per call; the time asked for is the run's clock, which ffmpeg's rate conversion follows.
#pragma once

#include "host/render/ChildProcess.h"
#include "host/render/FrameSource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace render {

struct VideoInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    double frameRate = 0.0;  // 0 when the file does not say
    double duration = 0.0;   // seconds, 0 when the file does not say
};

class FfmpegVideoSource : public FrameSource {
public:
    // What ffprobe says about the file's first video stream. Throws std::runtime_error when it
    // cannot be read or has no video.
    static VideoInfo Probe(const std::string& path);

    // Starts decoding at the given time and reads the first frame, so a file ffmpeg cannot
    // decode is reported before any rendering. Throws std::runtime_error.
    FfmpegVideoSource(const std::string& path, uint32_t width, uint32_t height, double frameRate, double startSeconds);
    host::Picture Frame(double seconds) override;
    bool AtEnd() const override { return !hasNext_; }

private:
    void ReadNext();

    std::string path_;
    std::unique_ptr<ChildProcess> ffmpeg_;
    host::Picture next_;
    bool hasNext_ = false;
};

}  // namespace render
