// The glyph cache and the rendering of one glyph with stb_truetype.
#include "brand/GlyphCache.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "brand/FontCheck.h"

namespace {

constexpr int kMaxGlyphSide = 4095;
// Nor more than this many ems (ascent to descent) in either direction: real glyphs, wide
// ligatures included, stay inside; a damaged box far beyond the line, which shows one em, would
// only cost a bitmap of up to 4095 x 4095 texels for every glyph drawn.
constexpr float kMaxGlyphEms = 8.0f;
// Outline length in texels (control polygons for curves) a glyph may have. The rasteriser's
// work grows with it (each edge is walked across every scanline and column it crosses, and
// curves are cut into more pieces the longer they are), about 30 ns per texel: this bound keeps
// one glyph of a hostile font to some 30 ms. A real glyph 4095 texels tall stays far below.
constexpr double kMaxOutlineLength = 1 << 20;
constexpr uint64_t kEntryOverhead = 104;

using GlyphKey = std::tuple<uint64_t, float, uint32_t, int>;

struct GlyphCache {
    std::mutex mutex;
    std::map<GlyphKey, std::shared_ptr<const GlyphBitmap>> glyphs;
    uint64_t accounted = 0;
};

GlyphCache& Cache() {
    static GlyphCache cache;
    return cache;
}

// Length of the outline's edges, curves measured along their control polygons, in font units.
double OutlineLength(const stbtt_vertex* vertices, int count) {
    double length = 0, x = 0, y = 0;
    auto to = [&](double nextX, double nextY) {
        length += std::hypot(nextX - x, nextY - y);
        x = nextX, y = nextY;
    };
    for (int i = 0; i < count; ++i) {
        const stbtt_vertex& v = vertices[i];
        if (v.type == STBTT_vmove) {
            x = v.x, y = v.y;
            continue;
        }
        if (v.type == STBTT_vcurve || v.type == STBTT_vcubic) to(v.cx, v.cy);
        if (v.type == STBTT_vcubic) to(v.cx1, v.cy1);
        to(v.x, v.y);
    }
    return length;
}

}  // namespace

// As stbtt_MakeGlyphBitmapSubpixel, with the outline held to the glyph's box first (a real
// outline lies inside its box, while a damaged one with points far outside would have its
// curves cut into an unbounded number of segments) and the outline's length bounded.
GlyphBitmap RenderGlyph(const FontFace& face, float scale, int glyph, float shift) {
    GlyphBitmap bitmap;
    if (!CharstringIsBounded(face.info, glyph)) return bitmap;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&face.info, glyph, scale, scale, shift, 0.0f, &x0, &y0, &x1, &y1);
    const int width = x1 - x0, height = y1 - y0;
    const float em = scale * static_cast<float>(face.ascent - face.descent);
    const int maxSide = std::min(kMaxGlyphSide, static_cast<int>(std::min(kMaxGlyphEms * em, 4096.0f)) + 16);
    if (width < 1 || width > maxSide || height < 1 || height > maxSide) return bitmap;

    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetGlyphShape(&face.info, glyph, &vertices);
    int boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;
    if (count > 0 && count <= kMaxGlyphVertices &&
        stbtt_GetGlyphBox(&face.info, glyph, &boxX0, &boxY0, &boxX1, &boxY1)) {
        auto clampX = [&](stbtt_vertex_type& v) {
            v = static_cast<stbtt_vertex_type>(std::clamp<int>(v, boxX0, boxX1));
        };
        auto clampY = [&](stbtt_vertex_type& v) {
            v = static_cast<stbtt_vertex_type>(std::clamp<int>(v, boxY0, boxY1));
        };
        for (int i = 0; i < count; ++i) {
            clampX(vertices[i].x), clampX(vertices[i].cx), clampX(vertices[i].cx1);
            clampY(vertices[i].y), clampY(vertices[i].cy), clampY(vertices[i].cy1);
        }
        if (OutlineLength(vertices, count) * scale <= kMaxOutlineLength) {
            bitmap.x0 = x0;
            bitmap.y0 = y0;
            bitmap.width = width;
            bitmap.height = height;
            bitmap.coverage.assign(static_cast<size_t>(width) * height, 0);
            stbtt__bitmap target{width, height, width, bitmap.coverage.data()};
            stbtt_Rasterize(&target, 0.35f, vertices, count, scale, scale, shift, 0.0f, x0, y0, 1, nullptr);
        }
    }
    stbtt_FreeShape(&face.info, vertices);
    return bitmap;
}

std::shared_ptr<const GlyphBitmap> GlyphFor(const FontFace& face, float scale, uint32_t codePoint, float fraction) {
    const int step = std::clamp(static_cast<int>(8.0f * fraction + 0.5f), 0, 7);
    GlyphCache& cache = Cache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    const GlyphKey key{face.id, scale, codePoint, step};
    if (const auto found = cache.glyphs.find(key); found != cache.glyphs.end()) return found->second;
    if (cache.accounted > kGlyphCacheLimit) {
        cache.glyphs.clear();
        cache.accounted = 0;
    }
    auto bitmap = std::make_shared<GlyphBitmap>();
    if (face.usable) *bitmap = RenderGlyph(face, scale, GlyphIndex(face, codePoint), static_cast<float>(step) / 8.0f);
    cache.accounted += static_cast<uint64_t>(bitmap->width) * bitmap->height + kEntryOverhead;
    cache.glyphs.emplace(key, bitmap);
    return bitmap;
}

uint64_t GlyphCacheAccountedBytes() {
    GlyphCache& cache = Cache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.accounted;
}
