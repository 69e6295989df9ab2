// Decoding logo files of every format the "Logo" parameter offers, refusing broken and
// oversized ones with a reason, and reducing and premultiplying for the texture.
#include "brand/LogoPicture.h"

#include <gtest/gtest.h>

#include "TestPicture.h"

namespace {

// Hands the vector over as pointer and size, so an empty vector reaches the decoder as size 0 with
// a pointer that may be null. The reason for a refusal comes back through `error`, which the
// caller owns.
std::optional<LogoPicture> Decode(const std::vector<uint8_t>& bytes, std::string& error) {
    return DecodeLogoPicture(bytes.data(), bytes.size(), error);
}

TEST(LogoPictureTest, EveryOfferedFormatDecodesPremultiplied) {
    const struct {
        PictureFormat format;
        const char* name;
        // Largest difference allowed per channel. The lossless formats must match exactly, while
        // JPEG is lossy and may be up to 3 levels off.
        int tolerance;
    } formats[] = {
        {PictureFormat::kPng, "png", 0},
        {PictureFormat::kBmp, "bmp", 0},
        {PictureFormat::kTga, "tga", 0},
        {PictureFormat::kJpeg, "jpeg", 3},
    };
    for (const auto& f : formats) {
        // JPEG stores no alpha, so it is expected to come back opaque. The other formats use 128,
        // which makes a missed premultiplication show in the colours.
        const uint8_t alpha = f.format == PictureFormat::kJpeg ? 255 : 128;
        std::string error;
        const std::optional<LogoPicture> picture = Decode(SolidPicture(f.format, 6, 3, 200, 100, 0, alpha), error);
        ASSERT_TRUE(picture) << f.name << ": " << error;
        EXPECT_EQ(picture->width, 6) << f.name;
        EXPECT_EQ(picture->height, 3) << f.name;
        EXPECT_FLOAT_EQ(picture->aspect, 2.0f) << f.name;
        // Premultiplying with rounding in integers: 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100, and 100 gives 50. At alpha 255 the colours stay 200 and 100.
        const int expected[4] = {(200 * alpha + 127) / 255, (100 * alpha + 127) / 255, 0, alpha};
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(picture->rgba[c], expected[c], f.tolerance) << f.name << c;
    }
    std::string error;
    const std::optional<LogoPicture> gif = Decode(RedPixelGif(), error);
    ASSERT_TRUE(gif) << error;
    EXPECT_EQ(std::vector<uint8_t>(gif->rgba.begin(), gif->rgba.end()), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST(LogoPictureTest, BrokenAndOversizedFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> png = SolidPicture(PictureFormat::kPng, 16, 16, 1, 2, 3);
    std::vector<uint8_t> corrupt = png;
    // A PNG's signature and IHDR chunk take the first 33 bytes. Leaving 40 bytes intact keeps the
    // header readable, so the refusal has to come from the damaged data behind it.
    for (size_t i = 40; i < corrupt.size(); ++i) corrupt[i] ^= 0x5A;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"corrupt", corrupt},
        {"30000 x 30000", PngClaimingSize(30000, 30000)},
        {"zero wide", PngClaimingSize(0, 10)},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Decode(c.bytes, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // Within what the decoder itself accepts, but over the memory limit: refused from the header.
    std::string error;
    // 10000 x 10000 pixels at four bytes each would need 400 MB. The reason must name the claimed
    // size, so a user can see why the file was turned down.
    EXPECT_FALSE(Decode(PngClaimingSize(10000, 10000), error));
    EXPECT_NE(error.find("10000 x 10000"), std::string::npos) << error;
}

TEST(LogoPictureTest, LargePicturesAreBoxReducedKeepingTheirAspect) {
    std::vector<uint8_t> rgba(5000u * 1000u * 4u, 0);
    // The first 3 × 3 block: alternate opaque white and transparent pixels.
    for (int i = 0; i < 9; i += 2) {
        // Walks the 3 x 3 block row by row: i = 4 is row 1, column 1, at byte (5000 + 1) * 4 =
        // 20004. The even values of i paint five of the nine pixels.
        const size_t at = (static_cast<size_t>(i / 3) * 5000u + static_cast<size_t>(i % 3)) * 4u;
        rgba[at] = rgba[at + 1] = rgba[at + 2] = rgba[at + 3] = 255;
    }
    // Each 3 x 3 block becomes one texel and leftover pixels are dropped: 5000 / 3 = 1666 and 1000
    // / 3 = 333. The aspect comes from the source size, since 1666 / 333 would be slightly more
    // than 5.
    const LogoPicture picture = ReduceLogoPicture(rgba.data(), 5000, 1000);
    EXPECT_EQ(picture.width, 1666);
    EXPECT_EQ(picture.height, 333);
    EXPECT_FLOAT_EQ(picture.aspect, 5.0f);
    ASSERT_EQ(picture.rgba.size(), 1666u * 333u * 4u);
    // Five of nine pixels are 255: 141.67 plus 0.5, cut to 142. Alpha averages to the same value
    // as the colours because white is premultiplied.
    const int average = static_cast<int>(5 * 255 / 9.0f + 0.5f);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(picture.rgba[c], average) << c;
    // The second texel covers columns 3 to 5, which are all transparent, so nothing may leak over
    // from the first block.
    EXPECT_EQ(picture.rgba[4], 0);
}

TEST(LogoPictureTest, SmallPicturesKeepTheirSizeAndArePremultiplied) {
    std::vector<uint8_t> rgba(100u * 100u * 4u, 0);
    rgba[0] = 255, rgba[3] = 128;
    const LogoPicture picture = ReduceLogoPicture(rgba.data(), 100, 100);
    EXPECT_EQ(picture.width, 100);
    EXPECT_EQ(picture.height, 100);
    EXPECT_EQ(std::vector<uint8_t>(picture.rgba.begin(), picture.rgba.begin() + 4),
              (std::vector<uint8_t>{128, 0, 0, 128}));

    // One side far over the limit, the other a single pixel: one texel row from that pixel row.
    const std::vector<uint8_t> strip(5000u * 4u, 255);
    const LogoPicture thin = ReduceLogoPicture(strip.data(), 5000, 1);
    // 1 / 3 is 0 in integers, so the height has to be held at one row or the texture would be
    // empty.
    EXPECT_EQ(thin.width, 1666);
    EXPECT_EQ(thin.height, 1);
}

}  // namespace
