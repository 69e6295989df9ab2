// The render tool's command line: options and PARAM=VALUE settings, checked as they are read.
#pragma once

#include "host/render/CropSink.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace render {

// A command line the tool cannot use; the message is one line naming what is wrong.
class UsageError : public std::invalid_argument {
public:
    explicit UsageError(const std::string& message) : std::invalid_argument(message) {}
};

// What --out names: one PNG, a numbered PNG sequence (a run of '#' in the name stands for the
// frame number), or a video file encoded by ffmpeg.
enum class OutputKind { Still, Sequence, Video };

// One parameter rendered at several values, one frame each, laid out as a contact sheet.
struct Sweep {
    std::string parameter;
    std::vector<std::string> values;
};

struct RenderOptions {
    // Empty size: the input's own size (640x360 for the demo scene).
    std::optional<uint32_t> width;
    std::optional<uint32_t> height;
    std::optional<double> start;      // seconds: time of the first written frame
    std::optional<double> frameRate;  // frames per second of the run and of a written video
    std::optional<uint32_t> frames;   // empty: one for a still, else by --duration or the input
    std::optional<double> duration;   // seconds, converted to frames at the frame rate
    uint32_t warmupFrames = 30;       // frames rendered before the first one so temporal passes settle
    std::string inputPath;            // empty: the built-in demo scene
    std::string outPath = "out.png";
    bool keepAlpha = false;  // video output in a format that keeps the alpha channel
    // The effect chain in order, each plugin's output the next one's input; empty: the plugin
    // next to the executable.
    std::vector<std::string> pluginPaths;
    // Names as written: "PARAM" or "PLUGIN:PARAM" (see PluginChain).
    std::vector<std::pair<std::string, std::string>> parameters;
    std::optional<Sweep> sweep;
    std::optional<CropRegion> crop;  // every written frame (each tile of a sheet) cut to it
    bool beside = false;             // a still of the input beside the output
    uint32_t sheetColumns = 0;       // 0: chosen from the number of sweep values
    std::string listParameter;       // non-empty: print what this parameter takes instead of rendering
    std::string referencePath;       // non-empty: print the parameter reference with these descriptions
    bool help = false;
};

class CommandLine {
public:
    // Throws UsageError with a one-line reason for anything it does not accept.
    static RenderOptions Parse(const std::vector<std::string>& arguments);
    static std::string Usage();
    // The values of a --sweep: "A,B,C" as listed, or "FROM:TO:COUNT" evenly spaced numbers.
    static std::vector<std::string> SweepValues(const std::string& text);
    // By the name: ".png" with a '#' run is a sequence, ".png" a still, a video extension a
    // video (.gif an animated picture made by ffmpeg); throws UsageError for anything else.
    static OutputKind KindOf(const std::string& path);
    static std::string Extension(const std::string& path);  // lower case, with the dot
};

}  // namespace render
