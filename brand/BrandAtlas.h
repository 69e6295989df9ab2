// The brand texture of one instance: one single-channel 8-bit texture holding one text line
// per row (a row's top texel row first), with the key of what each row holds so that a row
// is drawn and uploaded again only when its font or its text changed.
#pragma once

#include "brand/FontCatalogue.h"
#include "ffgl/gl/Gl.h"

#include <cstdint>
#include <string>
#include <vector>

class BrandAtlas {
public:
    BrandAtlas() = default;
    BrandAtlas(const BrandAtlas&) = delete;
    BrandAtlas& operator=(const BrandAtlas&) = delete;

    // Makes sure the texture exists, width x (rowHeight x rows) texels, all zero when new. New
    // dimensions replace the texture and forget every row. The texture binding of the active
    // unit and the unpack state are left as found.
    void Ensure(int width, int rowHeight, int rows);
    // Brings row `row` up to date with `text` in `font` and returns the width in texels its
    // line takes (0 for an empty or undrawable line, or a row outside the texture). Unchanged
    // rows cost a key comparison; a changed one is rasterised and uploaded, and only that row.
    float RenderRow(int row, const FontEntry& font, const std::string& text);
    // Deletes the texture and forgets every row (GL context required).
    void Release();

    GLuint Texture() const { return texture_; }
    // Rows uploaded since construction, for tests: unchanged rows are never uploaded again.
    uint64_t RowUploads() const { return rowUploads_; }

private:
    void Upload(int row, const std::vector<uint8_t>& pixels);

    GLuint texture_ = 0;
    int width_ = 0;
    int rowHeight_ = 0;
    int rows_ = 0;
    // Per row: font name, the byte 0x1F, then the text; empty while the row was never drawn.
    std::vector<std::string> keys_;
    std::vector<float> widths_;
    uint64_t rowUploads_ = 0;
};
