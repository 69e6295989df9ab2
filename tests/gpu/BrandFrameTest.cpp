// The per-frame brand update on a real GL context: rows rasterised into the brand texture and
// read back through the library's brand functions, the widths and line count the program is
// given, row keys that keep unchanged rows from being uploaded again, and the GL state the
// update leaves behind.
#include "ShaderDrawRig.h"
#include "SourceTree.h"
#include "brand/BrandFrame.h"
#include "brand/LineRaster.h"
#include "embedded/EmbeddedResource.h"
#include "framework/MainPassUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const FontEntry& PixelFont() { return FontCatalogue().at(0); }
const FontEntry& ShareTechMono() { return FontCatalogue().at(6); }

class BrandFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rig_ = new ShaderDrawRig();
        ASSERT_TRUE(rig_->Initialise(std::string(embedded::Resource("ffgl/qs/effect_vertex.glsl")), ProbeSource()));
        rig_->Program().SetVec2("maxUV", 1.0f, 1.0f);
    }
    static void TearDownTestSuite() {
        delete rig_;
        rig_ = nullptr;
    }
    void TearDown() override { brand_.Release(); }

    // The header, the coordinate helpers and the brand functions of the library, then the probe.
    static std::string ProbeSource() {
        return std::string(embedded::Resource("ffgl/qs/fragment_header.glsl")) +
               std::string(embedded::Resource("ffgl/qs/effect_inputs.glsl")) +
               std::string(embedded::Resource("shaders/library/coords.glsl")) +
               std::string(embedded::Resource("shaders/library/brand.glsl")) +
               ReadSourceFile("tests/gpu/shaders/brand_row_probe.glsl");
    }

    void Update(Lines lines, const FontEntry& font) {
        brand_.Update(rig_->Program(), lines, font, "", BrandLogoSettings{});
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    std::array<float, 4> ProgramRow(int line) {
        std::array<float, 4> value{};
        const std::string name = "brandRow[" + std::to_string(line) + "]";
        glGetUniformfv(rig_->Program().Handle(), rig_->Program().Location(name), value.data());
        return value;
    }
    int ProgramInt(const std::string& name) {
        GLint value = -1;
        glGetUniformiv(rig_->Program().Handle(), rig_->Program().Location(name), &value);
        return value;
    }

    // Line `line` drawn by the probe over a target of `width` x 64 pixels, rows top first.
    std::vector<uint8_t> DrawnRow(int line, int width) {
        rig_->Program().SetInt("probeLine", line);
        glActiveTexture(GL_TEXTURE0 + fx::kUnitBrandText);
        glBindTexture(GL_TEXTURE_2D, brand_.Atlas().Texture());
        const std::vector<Rgba> pixels = rig_->Draw(width, kBrandRowHeight);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        std::vector<uint8_t> row(pixels.size());
        for (int y = 0; y < kBrandRowHeight; ++y)
            for (int x = 0; x < width; ++x)
                row[size_t(y) * width + x] =
                    uint8_t(std::lround(pixels[size_t(kBrandRowHeight - 1 - y) * width + x][0] * 255.0f));
        return row;
    }

    static ShaderDrawRig* rig_;
    BrandFrame brand_;
};

ShaderDrawRig* BrandFrameTest::rig_ = nullptr;

// The shader reads each row exactly as the rasteriser made it, over exactly the width the
// program is told, in the row the line belongs to.
TEST_F(BrandFrameTest, RowsReachTheShaderWithTheirWidths) {
    const Lines lines = {"ABC", "", "Hello, world 42", "x"};
    for (const FontEntry* font : {&PixelFont(), &ShareTechMono()}) {
        Update(lines, *font);
        EXPECT_EQ(ProgramInt("brandLines"), 4);
        EXPECT_EQ(ProgramInt("brandTex"), int(fx::kUnitBrandText));
        for (int line = 0; line < kBrandRows; ++line) {
            const RowRaster raster =
                line < 4 ? RasteriseRow(*font, kBrandTextureWidth, kBrandRowHeight, lines[line]) : RowRaster{};
            const float w = float(raster.width);
            const std::array<float, 4> expected =
                line < 4 ? std::array<float, 4>{std::max(w, 1.0f) / 2048.0f, line * 64.0f / 1024.0f,
                                                (line + 1) * 64.0f / 1024.0f, w / 64.0f}
                         : std::array<float, 4>{0, 0, 0, 0};
            const std::array<float, 4> sent = ProgramRow(line);
            for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(sent[k], expected[k]) << font->name << " line " << line;
            if (line >= 4 || raster.width == 0) continue;

            const std::vector<uint8_t> drawn = DrawnRow(line, raster.width);
            int worst = 0;
            for (int y = 0; y < kBrandRowHeight; ++y)
                for (int x = 0; x < raster.width; ++x)
                    worst = std::max(worst, std::abs(int(drawn[size_t(y) * raster.width + x]) -
                                                     int(raster.pixels[size_t(y) * kBrandTextureWidth + x])));
            EXPECT_LE(worst, 1) << font->name << " line " << line;
        }
    }
    EXPECT_GT(RasteriseRow(PixelFont(), kBrandTextureWidth, kBrandRowHeight, "ABC").width, 0);
}

TEST_F(BrandFrameTest, OnlyChangedRowsAreUploaded) {
    Lines lines = {"ID: 1", "MODE: TI", "", "LAT"};
    Update(lines, ShareTechMono());
    EXPECT_EQ(brand_.Atlas().RowUploads(), 4u) << "the first frame draws every line";
    Update(lines, ShareTechMono());
    EXPECT_EQ(brand_.Atlas().RowUploads(), 4u) << "an unchanged frame uploads nothing";
    lines[1] = "MODE: WH";
    Update(lines, ShareTechMono());
    EXPECT_EQ(brand_.Atlas().RowUploads(), 5u) << "one changed line, one upload";
    Update(lines, PixelFont());
    EXPECT_EQ(brand_.Atlas().RowUploads(), 9u) << "another font redraws every line";
    lines.push_back("NEW");
    Update(lines, PixelFont());
    EXPECT_EQ(brand_.Atlas().RowUploads(), 10u);

    brand_.Release();
    EXPECT_EQ(brand_.Atlas().Texture(), 0u);
    Update(lines, PixelFont());
    EXPECT_NE(brand_.Atlas().Texture(), 0u);
    EXPECT_EQ(brand_.Atlas().RowUploads(), 15u) << "after a release every line is drawn again";
}

TEST_F(BrandFrameTest, OnlySixteenLinesAreDrawn) {
    Lines lines;
    for (int i = 0; i < 18; ++i) lines.push_back("LINE " + std::to_string(i));
    Update(lines, PixelFont());
    EXPECT_EQ(brand_.Uniforms().lines, 16);
    EXPECT_EQ(ProgramInt("brandLines"), 16);
    EXPECT_EQ(brand_.Atlas().RowUploads(), 16u);
}

// In the pixel font every character takes one cell, so the width tells how many characters
// the row holds whatever the time is.
TEST_F(BrandFrameTest, TokensAreReplacedBeforeTheRowIsDrawn) {
    Update({"T={TIME}", "{DATE}", "{time}"}, PixelFont());
    const auto width = [](const char* text) {
        return float(RasteriseRow(PixelFont(), kBrandTextureWidth, kBrandRowHeight, text).width);
    };
    EXPECT_FLOAT_EQ(ProgramRow(0)[3] * 64.0f, width("T=00:00:00"));
    EXPECT_FLOAT_EQ(ProgramRow(1)[3] * 64.0f, width("00/00/0000"));
    EXPECT_FLOAT_EQ(ProgramRow(2)[3] * 64.0f, width("{time}"));
}

// A host may leave any unpack state, texture unit and bindings; the update uploads its rows
// correctly under them and puts every one back. Only the brand unit keeps the brand texture
// until the draw is over.
TEST_F(BrandFrameTest, LeavesTheHostsUnpackStateAndBindingsAsFound) {
    GLuint unpackBuffer = 0, hostTexture = 0;
    glGenBuffers(1, &unpackBuffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpackBuffer);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STREAM_DRAW);
    glGenTextures(1, &hostTexture);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, hostTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 3);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 2);

    Update({"ABC", "DEF"}, PixelFont());
    const auto integer = [](GLenum name) {
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    };
    EXPECT_EQ(integer(GL_PIXEL_UNPACK_BUFFER_BINDING), GLint(unpackBuffer));
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 8);
    EXPECT_EQ(integer(GL_UNPACK_ROW_LENGTH), 7);
    EXPECT_EQ(integer(GL_UNPACK_SKIP_ROWS), 3);
    EXPECT_EQ(integer(GL_UNPACK_SKIP_PIXELS), 2);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(hostTexture));
    glActiveTexture(GL_TEXTURE0 + fx::kUnitBrandText);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(brand_.Atlas().Texture()));
    glActiveTexture(GL_TEXTURE3);

    brand_.AfterDraw();
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(hostTexture));
    for (GLuint unit : {fx::kUnitBrandText, fx::kUnitBrandLogo}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0) << "unit " << unit;
    }

    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(1, &unpackBuffer);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &hostTexture);
    glActiveTexture(GL_TEXTURE0);

    // The rows went in whole despite the host's unpack state.
    const RowRaster raster = RasteriseRow(PixelFont(), kBrandTextureWidth, kBrandRowHeight, "DEF");
    const std::vector<uint8_t> drawn = DrawnRow(1, raster.width);
    for (int y = 0; y < kBrandRowHeight; ++y)
        for (int x = 0; x < raster.width; ++x)
            ASSERT_EQ(drawn[size_t(y) * raster.width + x], raster.pixels[size_t(y) * kBrandTextureWidth + x])
                << x << "," << y;
}

}  // namespace
