// Seeded random mutation of logo pictures through the logo fuzz body, for compilers without
// libFuzzer and for a short run in the test suite:
//   nx7_logo_mutation_run [--seconds S] [--seed N] [--write-corpus DIR]
// Seeds: small PNG (straight and paletted alpha), JPEG, BMP, TGA and GIF pictures. Each input
// changes one seed in 1 to 8 places, half of them in the first 64 bytes, where the headers and
// sizes live. A fault stops the run through the sanitizers or a crash; otherwise it prints
// what it did.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../unit/TestPicture.h"
#include "LogoFuzz.h"

namespace {

std::vector<std::vector<uint8_t>> SeedPictures() {
    std::vector<uint8_t> gradient;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x)
            gradient.insert(gradient.end(), {uint8_t(x * 15), uint8_t(y * 19), uint8_t(x * y), uint8_t(255 - x * 9)});
    std::vector<std::vector<uint8_t>> seeds;
    for (PictureFormat format : {PictureFormat::kPng, PictureFormat::kJpeg, PictureFormat::kBmp, PictureFormat::kTga})
        seeds.push_back(EncodePicture(format, 17, 13, gradient));
    seeds.push_back(RedPixelGif());
    return seeds;
}

class Mutator {
public:
    explicit Mutator(uint64_t seed) : random_(seed) {}

    std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes) {
        const int changes = 1 + static_cast<int>(random_() % 8);
        for (int i = 0; i < changes && !bytes.empty(); ++i) {
            const size_t at = random_() % 2 ? random_() % std::min<size_t>(bytes.size(), 64) : random_() % bytes.size();
            switch (random_() % 5) {
                case 0:
                    bytes[at] ^= static_cast<uint8_t>(1u << (random_() % 8));
                    break;
                case 1:
                    bytes[at] = static_cast<uint8_t>(random_());
                    break;
                case 2: {
                    static const uint32_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF};
                    const uint32_t value = interesting[random_() % std::size(interesting)];
                    for (int k = 0; k < 4 && at + k < bytes.size(); ++k)
                        bytes[at + k] = static_cast<uint8_t>(value >> (8 * (3 - k)));
                    break;
                }
                case 3:
                    bytes.resize(random_() % bytes.size());
                    break;
                default: {
                    const size_t length = std::min<size_t>(1 + random_() % 32, bytes.size() - at);
                    if (random_() % 2)
                        bytes.erase(bytes.begin() + at, bytes.begin() + at + length);
                    else
                        bytes.insert(bytes.begin() + at, bytes.begin() + at, bytes.begin() + at + length);
                }
            }
        }
        return bytes;
    }

    size_t Below(size_t n) { return random_() % n; }

private:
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
    const std::vector<std::vector<uint8_t>> seeds = SeedPictures();
    if (!corpus.empty()) {
        for (size_t k = 0; k < seeds.size(); ++k) {
            std::ofstream(corpus + "/seed" + std::to_string(k), std::ios::binary)
                .write(reinterpret_cast<const char*>(seeds[k].data()), static_cast<std::streamsize>(seeds[k].size()));
        }
        std::printf("logo fuzz: wrote %zu seed inputs to %s\n", seeds.size(), corpus.c_str());
        return 0;
    }
    for (const std::vector<uint8_t>& picture : seeds) {
        if (!FuzzLogoInput(picture.data(), picture.size())) {
            std::fprintf(stderr, "logo fuzz: a seed picture does not decode\n");
            return 1;
        }
    }
    Mutator mutator(seed);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    long inputs = 0, decoded = 0;
    while (elapsed() < seconds) {
        const std::vector<uint8_t> input = mutator.Mutate(seeds[mutator.Below(seeds.size())]);
        decoded += FuzzLogoInput(input.data(), input.size());
        ++inputs;
    }
    std::printf("logo fuzz: %ld inputs in %.1f s (seed %llu): %ld decoded, no fault\n", inputs, elapsed(),
                static_cast<unsigned long long>(seed), decoded);
    return 0;
}
