// The render tool's command line: options and PARAM=VALUE settings, checked as they are read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace render {

struct RenderOptions {
    uint32_t width = 640;
    uint32_t height = 360;
    double time = 3.0;          // seconds of scene time of the written frame
    uint32_t warmupFrames = 30;  // frames rendered before it, at the frame rate, so temporal passes settle
    double frameRate = 30.0;
    std::string outPath = "out.png";
    std::string pluginPath;      // empty: the plugin next to the executable
    std::vector<std::pair<std::string, std::string>> parameters;
    bool help = false;
};

class CommandLine {
public:
    // Throws std::invalid_argument with a one-line reason for anything it does not accept.
    static RenderOptions Parse(const std::vector<std::string>& arguments);
    static std::string Usage();
};

}  // namespace render
