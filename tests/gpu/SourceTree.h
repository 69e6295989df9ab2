// Files of the source tree that tests read at run time (test-only GLSL, golden pictures, test
// photographs): the tree's root is NX7_SOURCE_DIR where it is set, else the one built from.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

inline std::string SourcePath(const std::string& relative) {
    const char* root = std::getenv("NX7_SOURCE_DIR");
    return std::string(root ? root : NX7_SOURCE_ROOT) + "/" + relative;
}

inline std::string ReadSourceFile(const std::string& relative) {
    const std::string path = SourcePath(relative);
    std::ifstream in(path);
    if (!in) ADD_FAILURE() << "cannot read " << path << " (set NX7_SOURCE_DIR to the source root)";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
