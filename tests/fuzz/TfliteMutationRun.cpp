// Seeded random mutation of model files through the model fuzz body, for compilers without
// libFuzzer and for a short run in the test suite:
//   nx7_tflite_mutation_run [--seconds S] [--seed N] [--write-corpus DIR]
// Seeds: the two embedded segmentation models and small built models using every operator kind
// (one with a depthwise convolution without bias, one with a constant residual addend).
// Each input changes one seed in 1 to 8 places, half of them in the flatbuffer's structure
// (everything but the weights' bytes), where offsets, vtables, counts and shapes live. A fault
// stops the run through the sanitizers, a crash or a broken graph promise; otherwise it prints
// what it did.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../network/TestModel.h"
#include "ByteMutator.h"
#include "MutationRun.h"
#include "TfliteFuzz.h"
#include "network/EmbeddedModels.h"
#include "network/FlatBuffer.h"

namespace {

struct Seed {
    std::vector<uint8_t> bytes;
    std::vector<ByteRegion> structure;
};

// The bytes between the buffers' data: tables, vectors of offsets, shapes, names.
std::vector<ByteRegion> Structure(const std::vector<uint8_t>& model) {
    std::vector<ByteRegion> data;
    const FlatBufferVector buffers = FlatBufferReader(model.data(), model.size()).Root("model").Vector(4, 4, "buffers");
    for (uint32_t i = 0; i < buffers.Size(); ++i) {
        const FlatBufferVector bytes = buffers.Table(i, "buffer").Vector(0, 1, "data");
        if (bytes.Size() == 0) continue;
        const size_t begin = static_cast<size_t>(bytes.Bytes() - model.data());
        data.push_back({begin, begin + bytes.Size()});
    }
    std::sort(data.begin(), data.end(), [](const ByteRegion& a, const ByteRegion& b) { return a.begin < b.begin; });
    std::vector<ByteRegion> structure;
    size_t at = 0;
    for (const ByteRegion& d : data) {
        if (d.begin > at) structure.push_back({at, d.begin});
        at = std::max(at, d.end);
    }
    if (at < model.size()) structure.push_back({at, model.size()});
    return structure;
}

std::vector<Seed> Seeds() {
    std::vector<std::vector<uint8_t>> models;
    for (const SegmentationModel m : {SegmentationModel::General, SegmentationModel::Landscape}) {
        const std::string_view bytes = EmbeddedModel(m);
        models.emplace_back(bytes.begin(), bytes.end());
    }
    TestModel small = SmallSegmentationModel();
    models.push_back(BuildTestModel(small).bytes);
    small.codeFields = CodeFields::DeprecatedOnly;
    small.operators[9].options = {{0, 0, 1}};  // a mean that drops the reduced axes
    small.tensors[17].shape = {1, 4};
    models.push_back(BuildTestModel(small).bytes);
    TestModel variant = SmallSegmentationModel();
    variant.operators[3].inputs[2] = -1;  // the depthwise convolution without its bias
    // The hard swish after the first convolution becomes the addition of a constant, which the
    // GPU plan folds into the convolution.
    variant.tensors.push_back({{1, 4, 4, 4}, 0, FloatBytes(std::vector<float>(64, 0.25f)), "residual/constant"});
    variant.operators[2] = {0, {}, {4, static_cast<int>(variant.tensors.size()) - 1}, {5}, 11, {}};
    models.push_back(BuildTestModel(variant).bytes);
    std::vector<Seed> seeds;
    for (std::vector<uint8_t>& model : models) {
        std::vector<ByteRegion> structure = Structure(model);
        seeds.push_back({std::move(model), std::move(structure)});
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    const auto [seconds, seed, corpus] = ParseMutationRunOptions(argc, argv);
    const std::vector<Seed> seeds = Seeds();
    if (!corpus.empty()) {
        std::vector<std::vector<uint8_t>> models;
        for (const Seed& s : seeds) models.push_back(s.bytes);
        WriteCorpus(corpus, models);
        std::printf("tflite fuzz: wrote %zu seed models to %s\n", seeds.size(), corpus.c_str());
        return 0;
    }
    for (const Seed& s : seeds) {
        if (!FuzzTfliteInput(s.bytes.data(), s.bytes.size())) {
            std::fprintf(stderr, "tflite fuzz: a seed model is not read\n");
            return 1;
        }
    }
    ByteMutator mutator(seed);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    long inputs = 0, read = 0;
    while (elapsed() < seconds) {
        const Seed& s = seeds[mutator.Below(seeds.size())];
        const std::vector<uint8_t> input = mutator.Mutate(s.bytes, s.structure);
        read += FuzzTfliteInput(input.data(), input.size());
        ++inputs;
    }
    std::printf("tflite fuzz: %ld inputs in %.1f s (seed %llu): %ld read, %ld refused, no fault\n", inputs, elapsed(),
                static_cast<unsigned long long>(seed), read, inputs - read);
    return 0;
}
