// Picture files made in memory for the logo tests: a solid or given RGBA picture encoded as
// PNG, JPEG, BMP or TGA, and a hand-made GIF.
#pragma once

#include <cstdint>
#include <vector>

enum class PictureFormat { kPng, kJpeg, kBmp, kTga };

// Encodes width × height RGBA pixels (rows top first); JPEG drops the alpha.
std::vector<uint8_t> EncodePicture(PictureFormat format, int width, int height, const std::vector<uint8_t>& rgba);

// A width × height picture of one colour, encoded.
std::vector<uint8_t> SolidPicture(PictureFormat format, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                                  uint8_t a = 255);

// A 1 × 1 GIF whose one pixel is pure red.
std::vector<uint8_t> RedPixelGif();

// A PNG whose header claims width × height; its pixel data holds one pixel.
std::vector<uint8_t> PngClaimingSize(uint32_t width, uint32_t height);
