// A logo picture made ready for its texture: decoded from the bytes of a PNG, JPEG, BMP, GIF
// (first frame) or TGA file, box-reduced to at most kLogoMaxSide texels a side, premultiplied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Files of this size or more are not read.
constexpr uint64_t kLogoMaxFileBytes = 67108863;
// The largest texture side.
constexpr int kLogoMaxSide = 2048;
// Pictures whose decoded 8-bit RGBA pixels would take more than this are refused from their
// header, before any pixel is decoded (16-bit pictures briefly take twice as much).
constexpr uint64_t kLogoMaxDecodedBytes = 256ull << 20;

struct LogoPicture {
    int width = 0;              // texels
    int height = 0;             // texels
    float aspect = 1.0f;        // width / height of the decoded picture, before any reduction
    std::vector<uint8_t> rgba;  // premultiplied, rows top first, width × height × 4 bytes
};

// The texture-ready picture, or empty with `error` saying why (unknown format, corrupt data,
// a size over kLogoMaxDecodedBytes).
std::optional<LogoPicture> DecodeLogoPicture(const uint8_t* data, size_t size, std::string& error);

// Box-reduces straight-alpha RGBA rows (top first) by the smallest factor j ≥ 1 that brings
// both sides to kLogoMaxSide or less, premultiplying as it averages; source pixels beyond the
// last whole block are dropped.
LogoPicture ReduceLogoPicture(const uint8_t* rgba, int width, int height);
