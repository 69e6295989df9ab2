// Encodes the pictures into a video file through an ffmpeg child process fed raw RGBA on its
// input. H.264 (yuv420p) by default, VP9 for .webm, an animated GIF (one palette, looping) for
// .gif; with alpha kept: ProRes 4444 in .mov, VP9 with alpha in .webm, FFV1 in .mkv. The file
// appears under its name only after ffmpeg has finished it successfully.
#pragma once

#include "host/render/ChildProcess.h"
#include "host/render/FrameSink.h"
#include "host/render/PendingFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace render {

struct VideoFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    double frameRate = 30.0;
    bool keepAlpha = false;
};

class FfmpegVideoSink : public FrameSink {
public:
    // Starts ffmpeg at once, so a missing ffmpeg or an unwritable folder stops the run before
    // any frame is rendered. Throws std::runtime_error with the reason.
    FfmpegVideoSink(const std::string& path, const VideoFormat& format);
    void Write(const host::Picture& picture) override;
    void Finish() override;

    // The encoder options for a file extension (lower case, with the dot).
    static std::vector<std::string> CodecArguments(const std::string& extension, bool keepAlpha);

private:
    [[noreturn]] void Fail(const std::string& what);

    VideoFormat format_;
    PendingFile file_;
    // After the file: on the way out the child is stopped before its unfinished file is removed.
    std::unique_ptr<ChildProcess> ffmpeg_;
};

}  // namespace render
