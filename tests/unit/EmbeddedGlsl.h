// The GLSL files the build embeds, as tests/CMakeLists.txt lists them in NX7_EMBEDDED_GLSL:
// paths relative to the source root, the keys of embedded::Resource.
#pragma once

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> EmbeddedGlslFiles() {
    std::vector<std::string> files;
    std::stringstream list(NX7_EMBEDDED_GLSL);
    std::string file;
    while (std::getline(list, file, '|')) {
        if (!file.empty()) files.push_back(file);
    }
    return files;
}
