// Brand row rasterisation on the CPU: one full 2048 x 64 row in each embedded font (glyphs
// cached, as for a HUD line whose text changes), the same line with every glyph rendered
// afresh, a line twice the row's width (shrunk), and the pixel font. Times per row.
#include <benchmark/benchmark.h>

#include <string>

#include "brand/FontCatalogue.h"
#include "brand/FontFace.h"
#include "brand/GlyphCache.h"
#include "brand/LineRaster.h"
#include "brand/Utf8.h"

namespace {

constexpr int kRowWidth = 2048;
constexpr int kRowHeight = 64;
constexpr int kPixelHeight = 52;  // int(64 x 0.82)
const std::string kPattern = "LAT: 22.57365\xC2\xB0 N  ID: 00482  MODE: TI  ";

// The longest repetition of the HUD-like pattern whose line still fits the row.
std::string FullRowText(const FontEntry& entry) {
    std::string text;
    for (size_t n = 1;; ++n) {
        std::string longer;
        while (longer.size() < n) longer += kPattern;
        longer.resize(n);
        if (TrueTypeLine(entry, kPixelHeight, longer)->width > kRowWidth) return text;
        text = longer;
        if (n > 4000) return text;
    }
}

void FullRowCached(benchmark::State& state) {
    const FontEntry& entry = EmbeddedFontEntries()[static_cast<size_t>(state.range(0))];
    const std::string text = FullRowText(entry);
    state.SetLabel(entry.name + ", " + std::to_string(text.size()) + " chars, " +
                   std::to_string(TrueTypeLine(entry, kPixelHeight, text)->width) + " texels");
    for (auto _ : state) benchmark::DoNotOptimize(RasteriseRow(entry, kRowWidth, kRowHeight, text));
}
BENCHMARK(FullRowCached)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// The glyph rendering a first drawing pays on top: each glyph of the full row through
// stb_truetype at its sub-pixel position.
void FullRowGlyphsUncached(benchmark::State& state) {
    const FontEntry& entry = EmbeddedFontEntries()[static_cast<size_t>(state.range(0))];
    const FontFace& face = FaceFor(entry);
    const std::string text = FullRowText(entry);
    const float scale = static_cast<float>(kPixelHeight) / static_cast<float>(face.ascent - face.descent);
    state.SetLabel(entry.name);
    for (auto _ : state) {
        float pen = 4.0f;
        for (uint32_t codePoint : Utf8Decode(text)) {
            const int glyph = GlyphIndex(face, codePoint);
            benchmark::DoNotOptimize(RenderGlyph(face, scale, glyph, pen - static_cast<float>(static_cast<int>(pen))));
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&face.info, glyph, &advance, &bearing);
            pen += static_cast<float>(advance) * scale;
        }
    }
}
BENCHMARK(FullRowGlyphsUncached)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

void DoubleWidthRowShrunk(benchmark::State& state) {
    const FontEntry& entry = EmbeddedFontEntries()[5];  // Share Tech Mono, the HUD's default
    const std::string text = FullRowText(entry) + FullRowText(entry);
    state.SetLabel(entry.name + ", " + std::to_string(TrueTypeLine(entry, kPixelHeight, text)->width) + " texels");
    for (auto _ : state) benchmark::DoNotOptimize(RasteriseRow(entry, kRowWidth, kRowHeight, text));
}
BENCHMARK(DoubleWidthRowShrunk)->Unit(benchmark::kMicrosecond);

void PixelFontFullRow(benchmark::State& state) {
    const FontEntry pixel{"Built-in Pixel"};
    std::string text;
    while (text.size() < 56) text += kPattern;  // 56 cells of 36 texels: 2022 wide
    text.resize(56);
    for (auto _ : state) benchmark::DoNotOptimize(RasteriseRow(pixel, kRowWidth, kRowHeight, text));
}
BENCHMARK(PixelFontFullRow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
