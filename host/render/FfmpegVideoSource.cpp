/*
 * Reads a video as a sequence of raw RGBA frames from an ffmpeg process, after Probe has asked
 * ffprobe for its properties. One frame is held in advance, so the end of the input or a decoding
 * error is noticed before the next request. Frame ignores the time it is given and returns the
 * next picture, so the caller must ask in order, at the frame rate and from the start passed to
 * the constructor.
 */
#include "host/render/FfmpegVideoSource.h"

#include "host/render/NumberText.h"
#include "host/render/PremultipliedAlpha.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace render {

namespace {

// ffprobe's answer is a few short lines.
constexpr size_t kMaxProbeText = 4096;

// "30000/1001" or "25" to frames per second; 0 for "0/0" or anything unreadable.
double ParseRate(const std::string& text) {
    char* end = nullptr;
    const double numerator = std::strtod(text.c_str(), &end);
    // Without a slash the number itself is the rate. Text that is no number reads as 0, so "N/A"
    // gives 0, while "30000/1001" goes on to give about 29.97.
    if (*end != '/') return numerator > 0.0 ? numerator : 0.0;
    const double denominator = std::strtod(end + 1, nullptr);
    return denominator > 0.0 && numerator > 0.0 ? numerator / denominator : 0.0;
}

std::string Reason(ChildProcess& child) {
    const int status = child.Wait();
    const std::string line = child.ErrorLine();
    return line.empty() ? "exit status " + std::to_string(status) : line;
}

}  // namespace

VideoInfo FfmpegVideoSource::Probe(const std::string& path) {
    // Selects the first video stream, the same one the constructor maps for decoding, so the
    // reported size and rate belong to the frames that are read later.
    ChildProcess ffprobe(
        {"ffprobe", "-hide_banner", "-loglevel", "error", "-select_streams", "v:0", "-show_entries",
         "stream=width,height,avg_frame_rate:format=duration", "-of", "default=noprint_wrappers=1", "file:" + path},
        ChildProcess::Pipe::FromOutput);
    std::string text(kMaxProbeText, '\0');
    // Cut to the bytes received, so the parser does not run into the zero padding.
    text.resize(ffprobe.Read(text.data(), text.size()));
    if (ffprobe.Wait() != 0)
        throw std::runtime_error("cannot read " + path + " as a picture or a video: " + Reason(ffprobe));
    VideoInfo info;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(begin, end - begin);
        // A line without "=" becomes a key with an empty value and matches none of the names below
        // unless it is one of them.
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals),
                          value = equals == std::string::npos ? "" : line.substr(equals + 1);
        if (key == "width")
            info.width = uint32_t(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "height")
            info.height = uint32_t(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "avg_frame_rate")
            info.frameRate = ParseRate(value);
        else if (key == "duration")
            info.duration = std::max(0.0, std::strtod(value.c_str(), nullptr));
        begin = end + 1;
    }
    if (info.width == 0 || info.height == 0) throw std::runtime_error(path + " has no video stream");
    return info;
}

FfmpegVideoSource::FfmpegVideoSource(const std::string& path, uint32_t width, uint32_t height, double frameRate,
                                     double startSeconds)
    : path_(path), next_(width, height) {
    std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error"};
    // Placed before "-i" it seeks in the input, so the first frame to arrive is already the one at
    // the start time.
    if (startSeconds > 0.0) arguments.insert(arguments.end(), {"-ss", NumberText(startSeconds)});
    // The fps filter repeats or drops frames to reach a constant rate: a 25 fps video read at 50
    // gives each picture twice. Scaling to the exact size keeps each frame as long as the buffer.
    arguments.insert(arguments.end(),
                     {"-i", "file:" + path, "-map", "0:v:0", "-vf",
                      "fps=" + NumberText(frameRate) + ",scale=" + std::to_string(width) + ":" + std::to_string(height),
                      "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
    ffmpeg_ = std::make_unique<ChildProcess>(arguments, ChildProcess::Pipe::FromOutput);
    // Reading the first frame here makes an unreadable file or a start past the end fail at
    // construction, not in the middle of a run.
    ReadNext();
    if (!hasNext_) throw std::runtime_error(path + " holds no frame from " + NumberText(startSeconds) + " s on");
}

void FfmpegVideoSource::ReadNext() {
    // A frame counts only when the whole buffer is filled, 921600 bytes at 640x360; a shorter read
    // means the end, and a partial frame is dropped.
    hasNext_ = ffmpeg_->Read(next_.rgba.data(), next_.rgba.size()) == next_.rgba.size();
    if (hasNext_) return Premultiply(next_);
    // The end of the frames: a decoder that failed on the way is an error, not a short video.
    if (ffmpeg_->Wait() != 0) throw std::runtime_error("ffmpeg could not decode " + path_ + ": " + Reason(*ffmpeg_));
}

host::Picture FfmpegVideoSource::Frame(double) {
    if (!hasNext_) throw std::logic_error("video input asked for a frame after its end");
    // Copied before ReadNext overwrites the buffer. If decoding fails there, the error is thrown
    // from this call and this frame is not returned.
    host::Picture frame = next_;
    ReadNext();
    return frame;
}

}  // namespace render
