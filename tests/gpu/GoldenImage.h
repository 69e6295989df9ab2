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

// The file of a golden picture: tests/gpu/goldens/<name>.png of the source tree.
std::string PathOf(const std::string& name);
bool UpdateRequested();

bool ReadPng(const std::string& path, Image& image);
bool WritePng(const std::string& path, const Image& image);

// Differences of equally sized pictures; stepLimit decides what counts for fractionAbove.
Difference Compare(const Image& actual, const Image& expected, int stepLimit);

// The tolerance of a golden picture: the sensor noise hashes a sine of large arguments, so a
// different CPU, driver build or platform may move single 2 x 2 blocks; at most 1 % of the
// channel values may differ by more than 3 steps, the mean by at most 1 step.
constexpr int kStepLimit = 3;
constexpr double kMaxFractionAbove = 0.01;
constexpr double kMaxMean = 1.0;
inline bool WithinTolerance(const Difference& d) { return d.fractionAbove <= kMaxFractionAbove && d.mean <= kMaxMean; }

}  // namespace golden
