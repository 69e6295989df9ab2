// Golden pictures for GPU tests: 8-bit RGBA PNG files under tests/gpu/goldens/, compared with
// a stated tolerance. Setting NX7_UPDATE_GOLDENS=1 rewrites the files from the current output
// instead of comparing, e.g.
//   NX7_UPDATE_GOLDENS=1 ctest --test-dir build -R Golden
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace golden {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top first, 4 bytes per pixel
};

// How far a picture is from its golden: channel differences in 8-bit steps.
struct Difference {
    int largest = 0;
    double mean = 0.0;
    double fractionAbove = 0.0;  // share of channel values that differ by more than the step limit
};

// The file of a golden picture: $NX7_SOURCE_DIR/tests/gpu/goldens/<name>.png.
std::string PathOf(const std::string& name);
bool UpdateRequested();

bool ReadPng(const std::string& path, Image& image);
bool WritePng(const std::string& path, const Image& image);

// Differences of equally sized pictures; stepLimit decides what counts for fractionAbove.
Difference Compare(const Image& actual, const Image& expected, int stepLimit);

}  // namespace golden
