// Seeded random mutation of font files through the font fuzz body, for compilers without
// libFuzzer and for a short run in the test suite:
//   nx7_font_mutation_run [--seconds S] [--seed N] [--write-corpus DIR]
// Seeds: the embedded fonts and small built fonts (simple, composite, kerned, PostScript with
// subroutines, a collection). Each input changes one seed in 1 to 8 places, half of them in the
// table directory and table headers, where offsets and counts live. A fault stops the run
// through the sanitizers (the sanitizer build) or a crash; otherwise it prints what it did.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../unit/TestFont.h"
#include "FontFuzz.h"
#include "brand/FontCatalogue.h"

namespace {

std::vector<std::vector<uint8_t>> SeedFonts() {
    std::vector<std::vector<uint8_t>> seeds;
    for (const FontEntry& entry : EmbeddedFontEntries()) seeds.emplace_back(entry.data, entry.data + entry.size);
    TestFontPlan simple = NamedFontPlan("Seed");
    simple.kerning = {{{1, 2}, -40}};
    seeds.push_back(BuildTestFont(simple).bytes);
    TestFontPlan composite = simple;
    TestGlyph both;
    both.components = {1, 2};
    composite.glyphs.push_back(both);
    composite.characters['W'] = 3;
    seeds.push_back(BuildTestFont(composite).bytes);
    TestFontPlan cff = simple;
    cff.cff = true;
    std::vector<uint8_t> body;
    PushCharstringNumber(body, 10), PushCharstringNumber(body, 20), body.push_back(21);
    PushCharstringNumber(body, 300), body.push_back(6), body.push_back(11);
    cff.globalSubroutines = {body};
    std::vector<uint8_t> calling;
    PushCharstringNumber(calling, -107), calling.push_back(29), calling.push_back(14);
    cff.charstrings = {{2, calling}};
    seeds.push_back(BuildTestFont(cff).bytes);
    seeds.push_back(BuildCollection({BuildTestFont(simple).bytes, BuildTestFont(cff).bytes}));
    return seeds;
}

uint32_t ReadU32(const std::vector<uint8_t>& b, size_t p) {
    return p + 4 <= b.size() ? static_cast<uint32_t>(b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]) : 0;
}

class Mutator {
public:
    explicit Mutator(uint64_t seed) : random_(seed) {}

    std::vector<uint8_t> Mutate(std::vector<uint8_t> font) {
        const int changes = 1 + static_cast<int>(random_() % 8);
        for (int i = 0; i < changes && !font.empty(); ++i) {
            const size_t at = Position(font);
            switch (random_() % 6) {
                case 0:
                    font[at] ^= static_cast<uint8_t>(1u << (random_() % 8));
                    break;
                case 1:
                    font[at] = static_cast<uint8_t>(random_());
                    break;
                case 2:
                case 3: {
                    static const uint32_t interesting[] = {0,          1,          2,          0x7F,      0x80,
                                                           0xFF,       0x7FFF,     0x8000,     0xFFFF,    0x10000,
                                                           0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFFF};
                    uint32_t value = interesting[random_() % std::size(interesting)];
                    if (random_() % 4 == 0) value = static_cast<uint32_t>(font.size() - random_() % 16);
                    const int width = random_() % 2 ? 2 : 4;
                    for (int k = 0; k < width && at + k < font.size(); ++k)
                        font[at + k] = static_cast<uint8_t>(value >> (8 * (width - 1 - k)));
                    break;
                }
                case 4:
                    font.resize(random_() % font.size());
                    break;
                default: {
                    const size_t length = std::min<size_t>(1 + random_() % 64, font.size() - at);
                    if (random_() % 2)
                        font.erase(font.begin() + at, font.begin() + at + length);
                    else
                        font.insert(font.begin() + at, font.begin() + at, font.begin() + at + length);
                }
            }
        }
        return font;
    }

    std::vector<uint8_t> Text() {
        static const char* samples[] = {
            "AVWA", "H\xC3\xA0 N\xE1\xBB\x99i", "ID: 00482", "\xC2\xB0\xC2\xB5m", "\xF0\x9F\x98\x80", "\xE2\x80\x94"};
        std::vector<uint8_t> text;
        const int length = static_cast<int>(random_() % 40);
        while (static_cast<int>(text.size()) < length) {
            if (random_() % 3 == 0) {
                text.push_back(static_cast<uint8_t>(random_()));
            } else {
                const char* s = samples[random_() % std::size(samples)];
                text.insert(text.end(), s, s + std::strlen(s));
            }
        }
        return text;
    }

    int Below(int n) { return static_cast<int>(random_() % static_cast<uint64_t>(n)); }

private:
    // Half the changes go to the table directory or the first bytes of a table.
    size_t Position(const std::vector<uint8_t>& font) {
        if (random_() % 2 == 0 && font.size() > 12) {
            const size_t tables = std::min<size_t>((font[4] << 8 | font[5]), (font.size() - 12) / 16);
            if (tables > 0 && random_() % 3) {
                const uint32_t offset = ReadU32(font, 12 + 16 * (random_() % tables) + 8);
                if (offset < font.size()) return std::min(font.size() - 1, offset + random_() % 64);
            }
            return random_() % std::min<size_t>(font.size(), 12 + 16 * tables + 1);
        }
        return random_() % font.size();
    }

    std::mt19937_64 random_;
};

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10.0;
    uint64_t seed = 1;
    std::string corpus;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
        if (!std::strcmp(argv[i], "--write-corpus")) corpus = argv[i + 1];
    }
    const std::vector<std::vector<uint8_t>> seeds = SeedFonts();
    Mutator mutator(seed);
    if (!corpus.empty()) {
        for (size_t k = 0; k < seeds.size(); ++k) {
            const std::vector<uint8_t> input = MakeFuzzInput(seeds[k], mutator.Text(), 0, 52);
            std::ofstream(corpus + "/seed" + std::to_string(k), std::ios::binary)
                .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        }
        std::printf("font fuzz: wrote %zu seed inputs to %s\n", seeds.size(), corpus.c_str());
        return 0;
    }

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    long inputs = 0, usable = 0, lines = 0;
    // The unchanged seeds first: each must load and draw.
    for (const std::vector<uint8_t>& font : seeds) {
        const std::vector<uint8_t> input = MakeFuzzInput(font, mutator.Text(), 0, 52);
        if (!FuzzFontInput(input.data(), input.size()).faceUsable) {
            std::fprintf(stderr, "font fuzz: a seed font does not load\n");
            return 1;
        }
    }
    while (elapsed() < seconds) {
        const std::vector<uint8_t>& base = seeds[mutator.Below(static_cast<int>(seeds.size()))];
        const std::vector<uint8_t> input =
            MakeFuzzInput(mutator.Mutate(base), mutator.Text(), mutator.Below(4) == 0, mutator.Below(80));
        const FuzzOutcome outcome = FuzzFontInput(input.data(), input.size());
        ++inputs;
        usable += outcome.faceUsable;
        lines += outcome.linesDrawn;
    }
    std::printf("font fuzz: %ld inputs in %.1f s (seed %llu): %ld faces usable, %ld lines drawn, no fault\n", inputs,
                elapsed(), static_cast<unsigned long long>(seed), usable, lines);
    return 0;
}
