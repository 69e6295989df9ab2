/*
 * Decodes an image file held in memory to RGBA and reduces it to a bounded size with colours
 * multiplied by alpha. DecodeLogoPicture checks the byte count, then the dimensions in the header,
 * and only then decodes; each failure returns nothing and fills the error text. ReduceLogoPicture
 * runs on every decoded picture, even one that needs no shrinking, because it also does the
 * multiplication.
 */
#include "brand/LogoPicture.h"

#include "brand/StbImage.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// stb_image leaves its failure reason unset, stale or empty on some paths: it only adds detail.
std::string DecodeFailure(const char* what) {
    const char* reason = stbi_failure_reason();
    return reason && *reason ? std::string(what) + " (" + reason + ")" : std::string(what);
}

}  // namespace

std::optional<LogoPicture> DecodeLogoPicture(const uint8_t* data, size_t size, std::string& error) {
    if (!data || size < 1 || size > kLogoMaxFileBytes) {
        error = "empty or too large";
        return std::nullopt;
    }
    const int length = static_cast<int>(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reading only the header first lets an oversized picture be refused before its pixels are
    // allocated.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        error = DecodeFailure("not a PNG, JPEG, BMP, GIF or TGA picture");
        return std::nullopt;
    }
    // The product is taken in 64 bits: 65536 x 65536 x 4 is 2^34, which would wrap in 32.
    if (width < 1 || height < 1 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u > kLogoMaxDecodedBytes) {
        error = "picture of " + std::to_string(width) + " x " + std::to_string(height) + " exceeds the " +
                std::to_string(kLogoMaxDecodedBytes >> 20) + " MiB limit";
        return std::nullopt;
    }
    // Four channels are requested whatever the file holds, so the reduction can rely on 4 bytes
    // per texel. The deleter frees the pixels on every return path.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4),
                                                     &stbi_image_free);
    if (!pixels || width < 1 || height < 1) {
        error = DecodeFailure("corrupt picture");
        return std::nullopt;
    }
    return ReduceLogoPicture(pixels.get(), width, height);
}

LogoPicture ReduceLogoPicture(const uint8_t* rgba, int width, int height) {
    // The smallest whole divisor that brings both sides within the limit. Remainders are dropped:
    // at j = 3 a width of 10 gives 3 texels and the last source column is unused.
    int j = 1;
    while (width / j > kLogoMaxSide || height / j > kLogoMaxSide) ++j;
    LogoPicture picture;
    picture.width = std::max(1, width / j);
    picture.height = std::max(1, height / j);
    // Taken from the source size because the division distorts it: 10 x 7 at j = 3 becomes 3 x 2,
    // or 1.5 instead of about 1.43.
    picture.aspect = static_cast<float>(width) / static_cast<float>(height);
    picture.rgba.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4u);
    const size_t stride = static_cast<size_t>(width) * 4u;
    const float blockArea = static_cast<float>(j) * static_cast<float>(j);
    // A source smaller than one block in a direction still gives one texel, from what there is.
    const int blockW = std::min(j, width);
    const int blockH = std::min(j, height);
    uint8_t* out = picture.rgba.data();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int by = 0; by < blockH; ++by) {
                const uint8_t* p = rgba + static_cast<size_t>(y * j + by) * stride + static_cast<size_t>(x * j) * 4u;
                for (int bx = 0; bx < blockW; ++bx, p += 4) {
                    const float alpha = p[3];
                    // Weighting by alpha keeps the hidden colour of transparent texels out of the
                    // mean. A value of 200 at alpha 128 adds about 100.4.
                    for (int c = 0; c < 3; ++c) sum[c] += static_cast<float>(p[c]) * alpha / 255.0f;
                    sum[3] += alpha;
                }
            }
            // Adding 0.5 rounds to nearest: alphas 255, 255, 0 and 0 at j = 2 give 127.5, stored
            // as 128.
            for (float s : sum) *out++ = static_cast<uint8_t>(std::min(255, static_cast<int>(s / blockArea + 0.5f)));
        }
    }
    return picture;
}
