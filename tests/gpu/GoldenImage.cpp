/*
 * Loads, saves and compares the golden PNG pictures. Files are read and written as tightly packed
 * 8-bit RGBA, so Compare can walk two pictures byte by byte and sum up their differences for
 * WithinTolerance to judge.
 */
#include "tests/gpu/GoldenImage.h"

#include "tests/gpu/SourceTree.h"

// Private copies: the library may carry its own stb_image, so nothing here is exported.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace golden {

std::string PathOf(const std::string& name) { return SourcePath("tests/gpu/goldens/" + name + ".png"); }

bool UpdateRequested() {
    const char* value = std::getenv("NX7_UPDATE_GOLDENS");
    // Only the exact value 1 counts; unset or, say, "true" leaves the goldens alone.
    return value && std::strcmp(value, "1") == 0;
}

bool ReadPng(const std::string& path, Image& image) {
    int channels = 0;
    // The final 4 makes the decoder deliver RGBA whatever the file holds; channels only receives
    // the file's own count.
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    if (!data) return false;
    image.rgba.assign(data, data + size_t(image.width) * image.height * 4);
    stbi_image_free(data);
    return true;
}

bool WritePng(const std::string& path, const Image& image) {
    std::error_code ignored;
    // An error here is dropped because a missing directory makes the write below fail, which is
    // reported.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

Difference Compare(const Image& actual, const Image& expected, int stepLimit) {
    Difference d;
    // Nothing comparable gets the worst scores, which WithinTolerance rejects.
    if (actual.rgba.size() != expected.rgba.size() || actual.rgba.empty()) {
        d.largest = 255;
        d.mean = 255.0;
        d.fractionAbove = 1.0;
        return d;
    }
    size_t above = 0;
    double sum = 0.0;
    for (size_t i = 0; i < actual.rgba.size(); ++i) {
        const int diff = std::abs(int(actual.rgba[i]) - int(expected.rgba[i]));
        d.largest = std::max(d.largest, diff);
        sum += diff;
        if (diff > stepLimit) ++above;
    }
    d.mean = sum / double(actual.rgba.size());
    // The share is of channel values, not pixels: a 10 x 10 picture has 400, so 1 % allows 4.
    d.fractionAbove = double(above) / double(actual.rgba.size());
    return d;
}

}  // namespace golden
