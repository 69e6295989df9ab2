// nx7render: renders frames through an FFGL plugin, or a chain of them, on a headless GL context,
// from the built-in demo scene, a picture or a video, into a PNG, a PNG sequence, a video or a
// contact sheet.
// Errors are one line on standard error: exit status 2 for a command line it cannot use
// (options, parameter names and values), 1 for a render that failed.
#include "host/EglContext.h"
#include "host/render/BesideSink.h"
#include "host/render/CommandLine.h"
#include "host/render/ContactSheet.h"
#include "host/render/CropSink.h"
#include "host/render/DemoScene.h"
#include "host/render/FfmpegVideoSink.h"
#include "host/render/FfmpegVideoSource.h"
#include "host/render/Interruption.h"
#include "host/render/LabelFont.h"
#include "host/render/NumberText.h"
#include "host/render/ParameterListing.h"
#include "host/render/ParameterReference.h"
#include "host/render/PictureSource.h"
#include "host/render/PluginChain.h"
#include "host/render/PngSequenceSink.h"
#include "host/render/PngSink.h"
#include "host/render/ProgressLine.h"
#include "host/render/Renderer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using render::OutputKind;
using render::RenderOptions;
using render::UsageError;

constexpr const char* kDefaultPluginName = "NX7FLIR.so";
constexpr uint32_t kDemoWidth = 640;
constexpr uint32_t kDemoHeight = 360;
constexpr double kDefaultFrameRate = 30.0;
// The demo's people are well into their walk and wave by then.
constexpr double kDefaultStart = 3.0;
// Length of a sequence or video made from the demo scene or a picture.
constexpr double kDefaultSeconds = 3.0;
// A video input of unknown length is read until it ends.
constexpr uint32_t kUntilInputEnds = 86400000;

enum class InputKind { Demo, Picture, Video };

// The input named on the command line and what it says about the run.
struct Input {
    InputKind kind = InputKind::Demo;
    std::unique_ptr<render::PictureSource> picture;  // a picture is read once, up front
    render::VideoInfo video;
    uint32_t width = kDemoWidth;
    uint32_t height = kDemoHeight;
};

// The plugin built beside this program.
std::string DefaultPluginPath() {
    std::vector<char> path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return kDefaultPluginName;
    std::string exe(path.data(), size_t(length));
    return exe.substr(0, exe.find_last_of('/') + 1) + kDefaultPluginName;
}

// A bare file name means the file in this folder, not a search of the library path.
std::vector<std::string> PluginPaths(const RenderOptions& options) {
    if (options.pluginPaths.empty()) return {DefaultPluginPath()};
    std::vector<std::string> paths;
    for (const std::string& path : options.pluginPaths)
        paths.push_back(path.find('/') == std::string::npos ? "./" + path : path);
    return paths;
}

Input OpenInput(const std::string& path) {
    Input input;
    if (path.empty()) return input;
    if (access(path.c_str(), R_OK) != 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    if (render::PictureSource::CanRead(path)) {
        input.kind = InputKind::Picture;
        input.picture = std::make_unique<render::PictureSource>(path);
        input.width = input.picture->Still().width;
        input.height = input.picture->Still().height;
        return input;
    }
    input.kind = InputKind::Video;
    input.video = render::FfmpegVideoSource::Probe(path);
    input.width = input.video.width;
    input.height = input.video.height;
    return input;
}

uint32_t FrameCount(const RenderOptions& options, const Input& input, OutputKind kind, double frameRate, double start) {
    if (options.sweep || kind == OutputKind::Still) return 1;
    if (options.frames) return *options.frames;
    if (options.duration) return uint32_t(std::max(1L, std::lround(*options.duration * frameRate)));
    if (input.kind != InputKind::Video) return uint32_t(std::lround(kDefaultSeconds * frameRate));
    if (input.video.duration <= 0.0) return kUntilInputEnds;
    if (start >= input.video.duration)
        throw UsageError("--start is past the end of " + options.inputPath + " (" +
                         render::NumberText(input.video.duration) + " s)");
    return uint32_t(std::max(1L, std::lround((input.video.duration - start) * frameRate)));
}

render::RunPlan PlanOf(const RenderOptions& options, const Input& input, OutputKind kind) {
    render::RunPlan plan;
    const double inputRate = input.kind == InputKind::Video ? input.video.frameRate : 0.0;
    plan.frameRate = options.frameRate.value_or(inputRate > 0.0 ? inputRate : kDefaultFrameRate);
    plan.start = options.start.value_or(input.kind == InputKind::Video ? 0.0 : kDefaultStart);
    plan.warmupFrames = options.warmupFrames;
    plan.frames = FrameCount(options, input, kind, plan.frameRate, plan.start);
    return plan;
}

std::unique_ptr<render::FrameSource> SourceOf(Input& input, const std::string& path, uint32_t width, uint32_t height,
                                              double frameRate, double firstTime) {
    switch (input.kind) {
        case InputKind::Picture:
            return std::move(input.picture);
        case InputKind::Video:
            return std::make_unique<render::FfmpegVideoSource>(path, width, height, frameRate, firstTime);
        case InputKind::Demo:
            break;
    }
    return std::make_unique<render::DemoScene>(width, height);
}

void CheckOutputFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, std::max<size_t>(slash, 1));
    if (access(folder.c_str(), W_OK) != 0)
        throw std::runtime_error("cannot write " + path + ": " + folder + ": " + std::strerror(errno));
}

std::unique_ptr<render::FrameSink> SinkOf(const RenderOptions& options, OutputKind kind, uint32_t width,
                                          uint32_t height, double frameRate) {
    switch (kind) {
        case OutputKind::Still:
            return std::make_unique<render::PngSink>(options.outPath);
        case OutputKind::Sequence:
            return std::make_unique<render::PngSequenceSink>(options.outPath);
        case OutputKind::Video:
            break;
    }
    return std::make_unique<render::FfmpegVideoSink>(options.outPath,
                                                     render::VideoFormat{width, height, frameRate, options.keepAlpha});
}

// The size of what is written of each frame: the crop, or the whole frame.
std::pair<uint32_t, uint32_t> WrittenSize(const RenderOptions& options, uint32_t width, uint32_t height) {
    if (!options.crop) return {width, height};
    const render::CropRegion& crop = *options.crop;
    if (!crop.FitsIn(width, height))
        throw UsageError("--crop " + std::to_string(crop.width) + "x" + std::to_string(crop.height) + "+" +
                         std::to_string(crop.x) + "+" + std::to_string(crop.y) + " reaches outside the " +
                         std::to_string(width) + "x" + std::to_string(height) + " frame");
    return {crop.width, crop.height};
}

// `sink` itself, or a crop in front of it when one is asked for (kept in `crop`).
render::FrameSink& CroppedInto(const RenderOptions& options, render::FrameSink& sink,
                               std::unique_ptr<render::CropSink>& crop) {
    if (!options.crop) return sink;
    crop = std::make_unique<render::CropSink>(*options.crop, sink);
    return *crop;
}

void SetParameters(render::PluginChain& chain, const RenderOptions& options) {
    for (const auto& [name, value] : options.parameters) chain.Set(name, value);
}

std::string SizeText(uint32_t width, uint32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Speed counts every frame rendered, warm-up included: that is where the time went.
void PrintSummary(const std::string& path, uint32_t frames, uint32_t warmupFrames, uint32_t width, uint32_t height,
                  double frameRate, double seconds) {
    std::printf("nx7render: wrote %s: %u frame%s of %s at %g fps (after %u warm-up) in %.1f s, %.1f frames/s\n",
                path.c_str(), frames, frames == 1 ? "" : "s", SizeText(width, height).c_str(), frameRate, warmupFrames,
                seconds, seconds > 0.0 ? (frames + warmupFrames) / seconds : 0.0);
}

// One frame per sweep value, each from fresh instances so every tile is exactly what a single
// render with that value gives; all values are checked before the first tile is rendered.
int RenderSweep(const RenderOptions& options, render::PluginChain& chain, Input& input, const render::RunPlan& plan,
                uint32_t width, uint32_t height) {
    const render::Sweep& sweep = *options.sweep;
    const auto started = std::chrono::steady_clock::now();
    render::LabelFont font;
    std::vector<std::string> labels;
    for (const std::string& value : sweep.values) labels.push_back(sweep.parameter + "=" + value);
    const auto [tileWidth, tileHeight] = WrittenSize(options, width, height);
    render::ContactSheet sheet(tileWidth, tileHeight, labels, options.sheetColumns, font);
    std::unique_ptr<render::CropSink> crop;
    render::FrameSink& tileSink = CroppedInto(options, sheet, crop);
    chain.Instantiate(width, height);
    for (const std::string& value : sweep.values) chain.Set(sweep.parameter, value);
    const render::Renderer renderer(plan);
    std::unique_ptr<render::FrameSource> source =
        SourceOf(input, options.inputPath, width, height, plan.frameRate, renderer.FirstTime());
    render::ProgressLine progress(stderr, uint32_t(sweep.values.size()));
    for (size_t i = 0; i < sweep.values.size(); ++i) {
        if (i > 0) chain.Instantiate(width, height);
        SetParameters(chain, options);
        chain.Set(sweep.parameter, sweep.values[i]);
        if (i > 0 && input.kind == InputKind::Video)
            source = SourceOf(input, options.inputPath, width, height, plan.frameRate, renderer.FirstTime());
        renderer.Run(chain, *source, tileSink);
        progress.Update(uint32_t(i + 1));
    }
    progress.Finish();
    chain.Close();
    render::PngSink(options.outPath).Write(sheet.Sheet());
    const uint32_t tiles = uint32_t(sweep.values.size());
    PrintSummary(options.outPath, tiles, tiles * renderer.WarmupFrames(), width, height, plan.frameRate,
                 SecondsSince(started));
    return 0;
}

// The input as the first plugin took it, stretched to the output size, beside the output: a
// contact sheet of two tiles labelled "input" and the chain's plugin names.
int RenderBeside(const RenderOptions& options, render::PluginChain& chain, Input& input, const render::RunPlan& plan,
                 uint32_t width, uint32_t height) {
    const auto started = std::chrono::steady_clock::now();
    std::string names;
    for (size_t link = 0; link < chain.Size(); ++link)
        names += (link ? " > " : "") + chain.Plugin(link).Description().name;
    render::LabelFont font;
    const auto [tileWidth, tileHeight] = WrittenSize(options, width, height);
    render::ContactSheet sheet(tileWidth, tileHeight, {"input", names}, 2, font);
    chain.Instantiate(width, height);
    SetParameters(chain, options);
    const render::Renderer renderer(plan);
    std::unique_ptr<render::FrameSource> source =
        SourceOf(input, options.inputPath, width, height, plan.frameRate, renderer.FirstTime());
    render::RecordingSource inputs(*source);
    std::unique_ptr<render::CropSink> crop;
    render::BesideSink beside(inputs, CroppedInto(options, sheet, crop));
    renderer.Run(chain, inputs, beside);
    chain.Close();
    render::PngSink(options.outPath).Write(sheet.Sheet());
    PrintSummary(options.outPath, 1, renderer.WarmupFrames(), width, height, plan.frameRate, SecondsSince(started));
    return 0;
}

// What a parameter takes, from the parameter tables a host reads before any instance exists.
int ListParameter(const RenderOptions& options) {
    const render::PluginChain chain(PluginPaths(options));
    std::fputs(render::ParameterListing(*chain.Resolve(options.listParameter).parameter).c_str(), stdout);
    return 0;
}

// The user guide's table of every parameter of each plugin, from the same tables and the
// descriptions file.
int PrintReference(const RenderOptions& options) {
    std::ifstream file(options.referencePath);
    if (!file) throw std::runtime_error("cannot read " + options.referencePath + ": " + std::strerror(errno));
    std::stringstream text;
    text << file.rdbuf();
    const render::PluginChain chain(PluginPaths(options));
    for (size_t link = 0; link < chain.Size(); ++link) {
        const host::LoadedPlugin& plugin = chain.Plugin(link);
        const std::string& name = plugin.Description().name;
        const auto notes = render::ReadParameterNotes(text.str(), name);
        std::fputs(render::ParameterReference(name, plugin.Parameters(), notes).c_str(), stdout);
    }
    return 0;
}

int Render(const RenderOptions& options) {
    // The plugin's clock then follows the host time we send, so a time gives the same frame.
    setenv("FX_DEMO_CLOCK", "1", 1);
    const OutputKind kind = render::CommandLine::KindOf(options.outPath);
    Input input = OpenInput(options.inputPath);
    const uint32_t width = options.width.value_or(input.width);
    const uint32_t height = options.height.value_or(input.height);
    const render::RunPlan plan = PlanOf(options, input, kind);
    CheckOutputFolder(options.outPath);

    host::EglContext context;
    render::PluginChain chain(PluginPaths(options));
    if (options.sweep) return RenderSweep(options, chain, input, plan, width, height);
    if (options.beside) return RenderBeside(options, chain, input, plan, width, height);

    // The sink first: a missing ffmpeg or encoder problem shows before the plugin does any work.
    const auto [writtenWidth, writtenHeight] = WrittenSize(options, width, height);
    std::unique_ptr<render::FrameSink> sink = SinkOf(options, kind, writtenWidth, writtenHeight, plan.frameRate);
    std::unique_ptr<render::CropSink> crop;
    render::FrameSink& frames = CroppedInto(options, *sink, crop);
    chain.Instantiate(width, height);
    SetParameters(chain, options);
    const render::Renderer renderer(plan);
    std::unique_ptr<render::FrameSource> source =
        SourceOf(input, options.inputPath, width, height, plan.frameRate, renderer.FirstTime());
    const auto started = std::chrono::steady_clock::now();
    render::ProgressLine progress(stderr, plan.frames == kUntilInputEnds ? 0 : plan.frames);
    const uint32_t written = renderer.Run(chain, *source, frames, &progress);
    chain.Close();
    PrintSummary(options.outPath, written, renderer.WarmupFrames(), width, height, plan.frameRate,
                 SecondsSince(started));
    return 0;
}

void PrintError(const std::exception& error) {
    std::string message = error.what();
    for (char& c : message)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "nx7render: %s\n", message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    render::Interruption::Watch();
    try {
        const RenderOptions options = render::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(render::CommandLine::Usage().c_str(), stdout);
            return 0;
        }
        if (!options.listParameter.empty()) return ListParameter(options);
        if (!options.referencePath.empty()) return PrintReference(options);
        return Render(options);
    } catch (const UsageError& error) {
        PrintError(error);
        return 2;
    } catch (const std::exception& error) {
        if (render::Interruption::Requested()) {
            std::fputs("nx7render: interrupted\n", stderr);
            return render::Interruption::ExitStatus();
        }
        PrintError(error);
        return 1;
    }
}
