// Numbers for ffmpeg arguments and messages: nine significant digits (a time within an hour
// keeps 10 microseconds), no trailing zeros (30, 29.97, 0.4).
#pragma once

#include <cstdio>
#include <string>

namespace render {

inline std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace render
