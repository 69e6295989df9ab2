/*
 * Streams raw frames into the input of an ffmpeg process that writes to a temporary file, which
 * gets its real name only in Finish. The constructor settles the codec options and starts the
 * process, Write sends one frame per call in playing order, and Finish must follow the last one or
 * no video appears under the requested name. A refused write or a failed exit ends in Fail, which
 * throws with ffmpeg's own message.
 */
#include "host/render/FfmpegVideoSink.h"

#include "host/render/CommandLine.h"
#include "host/render/NumberText.h"
#include "host/render/PremultipliedAlpha.h"

#include <stdexcept>

namespace render {

// The order of the tests matters: .webm serves both cases, and the refusal of alpha comes after
// the formats that keep it and before those that do not. The constructor reads the pixel format at
// index 3, so each list needs at least four entries and the yuv420p and yuva420p ones must keep it
// there.
std::vector<std::string> FfmpegVideoSink::CodecArguments(const std::string& extension, bool keepAlpha) {
    if (extension == ".webm")
        return {"-c:v", "libvpx-vp9", "-pix_fmt", keepAlpha ? "yuva420p" : "yuv420p", "-crf", "30", "-b:v", "0"};
    if (keepAlpha && extension == ".mov")
        return {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le"};
    if (keepAlpha && extension == ".mkv") return {"-c:v", "ffv1", "-pix_fmt", "bgra"};
    if (keepAlpha) throw UsageError(extension + " cannot keep alpha: use .mov, .webm or .mkv");
    // One palette made from all frames; ordered dithering spreads no pixel's error to its
    // neighbours, so a picture rendered again within the golden tolerance stays close.
    if (extension == ".gif")
        return {"-vf",
                "format=rgb24,split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=bayer:bayer_scale=3",
                "-loop", "0"};
    std::vector<std::string> h264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "18", "-preset", "medium"};
    // Moves the index to the front of the file so that playback can start before all of it has
    // loaded.
    if (extension == ".mp4" || extension == ".mov") h264.insert(h264.end(), {"-movflags", "+faststart"});
    return h264;
}

FfmpegVideoSink::FfmpegVideoSink(const std::string& path, const VideoFormat& format) : format_(format), file_(path) {
    const std::string extension = CommandLine::Extension(path);
    const std::vector<std::string> codec = CodecArguments(extension, format.keepAlpha);
    // 4:2:0 chroma has one sample per 2x2 pixels: such encoders refuse odd sizes.
    const bool subsampled = codec[3] == "yuv420p" || codec[3] == "yuva420p";
    if (subsampled && (format.width % 2 != 0 || format.height % 2 != 0))
        throw UsageError("this video format needs an even width and height, not " + std::to_string(format.width) + "x" +
                         std::to_string(format.height));
    // Raw video has no header, so the pixel format, size and rate must be stated, and before "-i"
    // to apply to the input; the codec options after it apply to the output.
    std::vector<std::string> arguments = {
        "ffmpeg",     "-hide_banner",
        "-nostdin",   "-loglevel",
        "error",      "-y",
        "-f",         "rawvideo",
        "-pix_fmt",   "rgba",
        "-s",         std::to_string(format.width) + "x" + std::to_string(format.height),
        "-framerate", NumberText(format.frameRate),
        "-i",         "pipe:0"};
    arguments.insert(arguments.end(), codec.begin(), codec.end());
    // "file:" keeps ffmpeg from reading a protocol or an option into the name.
    arguments.push_back("file:" + file_.TemporaryPath());
    ffmpeg_ = std::make_unique<ChildProcess>(arguments, ChildProcess::Pipe::ToInput);
}

void FfmpegVideoSink::Fail(const std::string& what) {
    // Waits first so that the exit status and the error line are final. Finish has already waited
    // when it calls this, so a second Wait must return the same status.
    const int status = ffmpeg_->Wait();
    const std::string reason = ffmpeg_->ErrorLine();
    throw std::runtime_error("ffmpeg could not " + what + " " + file_.Path() + " (exit status " +
                             std::to_string(status) + (reason.empty() ? ")" : "): " + reason));
}

void FfmpegVideoSink::Write(const host::Picture& picture) {
    if (picture.width != format_.width || picture.height != format_.height)
        throw std::logic_error("frame size differs from the video size");
    // Formats with alpha take colours that are not premultiplied. Without alpha the premultiplied
    // colours go out as they are, which looks like the picture over black.
    const bool written = format_.keepAlpha ? ffmpeg_->Write(Unpremultiplied(picture).rgba.data(), picture.rgba.size())
                                           : ffmpeg_->Write(picture.rgba.data(), picture.rgba.size());
    if (!written) Fail("write");
}

void FfmpegVideoSink::Finish() {
    if (ffmpeg_->Wait() != 0) Fail("finish");
    file_.Commit();
}

}  // namespace render
