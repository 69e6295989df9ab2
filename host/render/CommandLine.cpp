#include "host/render/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace render {

namespace {

// Larger frames than this are a typing error, not a render: 16384 is the usual GL texture limit.
constexpr unsigned long kMaxSide = 16384;
constexpr unsigned long kMaxWarmup = 100000;

unsigned long ParseCount(const std::string& text, const std::string& what, unsigned long maximum) {
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || value > maximum)
        throw std::invalid_argument(what + " must be a whole number up to " + std::to_string(maximum) + ", not \"" +
                                    text + "\"");
    return value;
}

double ParseSeconds(const std::string& text, const std::string& what) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0.0)
        throw std::invalid_argument(what + " must be a number of seconds, not \"" + text + "\"");
    return value;
}

void ParseSize(const std::string& text, RenderOptions& options) {
    const size_t x = text.find('x');
    if (x == std::string::npos) throw std::invalid_argument("--size must be WIDTHxHEIGHT, not \"" + text + "\"");
    options.width = uint32_t(ParseCount(text.substr(0, x), "the width", kMaxSide));
    options.height = uint32_t(ParseCount(text.substr(x + 1), "the height", kMaxSide));
    if (options.width == 0 || options.height == 0) throw std::invalid_argument("--size needs a width and height above 0");
}

}  // namespace

RenderOptions CommandLine::Parse(const std::vector<std::string>& arguments) {
    RenderOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "--help" || argument == "-h") options.help = true;
        else if (argument == "--size") ParseSize(value(), options);
        else if (argument == "--time") options.time = ParseSeconds(value(), "--time");
        else if (argument == "--warmup") options.warmupFrames = uint32_t(ParseCount(value(), "--warmup", kMaxWarmup));
        else if (argument == "--out") options.outPath = value();
        else if (argument == "--plugin") options.pluginPath = value();
        else if (argument.rfind("--", 0) == 0) throw std::invalid_argument("unknown option " + argument);
        else {
            const size_t equals = argument.find('=');
            if (equals == std::string::npos || equals == 0)
                throw std::invalid_argument("expected PARAM=VALUE, not \"" + argument + "\"");
            options.parameters.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
        }
    }
    if (options.outPath.empty()) throw std::invalid_argument("--out needs a file name");
    return options;
}

std::string CommandLine::Usage() {
    return "usage: nx7render [--size WxH] [--time SECONDS] [--warmup FRAMES] [--out FILE.png] [--plugin PATH]\n"
           "                 [PARAM=VALUE ...]\n"
           "Renders the built-in demo scene through the plugin (default: NX7FLIR next to this program) and\n"
           "writes the frame at --time as a PNG. PARAM is a parameter name (e.g. Contrast=0.8, Font=3,\n"
           "Logo_Place=\"Top Right\", Title=\"HELLO|WORLD\"); options take a label or a position.\n";
}

}  // namespace render
