// Body detection plus tracking on the standard 480 x 270 analysis field with 16 moving bodies:
// the CPU work of one frame once a read-back has arrived. The GPU reduces the field to its
// 120 x 67 cell means before the read-back; the bench reduces its fields the same way
// (CellMeansOf, the reference the GPU pass is tested against) outside the timing.
#include <benchmark/benchmark.h>

#include <vector>

#include "CellMeansReference.h"

#include "tracking/BlobDetector.h"
#include "tracking/BlobTracker.h"
#include "tracking/BlobUniforms.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;
constexpr int kBodies = 16;
constexpr int kFrames = 2;

// A mask-like field: a faint noisy background and 16 bodies (two rows of eight, 24 x 100 texels)
// drifting sideways a texel per frame.
std::vector<float> MakeFrame(int frame) {
    std::vector<float> rgba(kWidth * kHeight * 4);
    unsigned noise = 12345u + frame;
    for (size_t i = 0; i < rgba.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        rgba[i] = static_cast<float>(noise >> 24) / 255.0f * 0.3f;
    }
    for (int body = 0; body < kBodies; ++body) {
        const int left = 8 + (body % 8) * 58 + frame % 16;
        const int bottom = 20 + (body / 8) * 130;
        for (int y = bottom; y < bottom + 100; ++y)
            for (int x = left; x < left + 24; ++x) rgba[(y * kWidth + x) * 4] = 0.9f;
    }
    return rgba;
}

void DetectAndTrack(benchmark::State& state) {
    std::vector<CellGrid> frames;
    for (int f = 0; f < kFrames; ++f) frames.push_back(CellMeansOf(MakeFrame(f), kWidth, kHeight, 0));
    BlobDetector detector;
    BlobTracker tracker;
    const int limit = BlobDetector::DetectionLimit(16.0f);
    int frame = 0;
    for (auto _ : state) {
        const CellGrid& cells = frames[frame];
        const auto& detections = detector.Detect(cells.means, cells.cols, cells.rows, 0.5f, limit);
        tracker.Step(detections, 0.6f);
        BlobUniforms uniforms = BlobUniforms::FromTracks(tracker.Tracks());
        benchmark::DoNotOptimize(uniforms);
        frame = (frame + 1) % kFrames;
    }
    state.counters["bodies"] = static_cast<double>(tracker.Tracks().size());
}
BENCHMARK(DetectAndTrack)->Unit(benchmark::kMicrosecond);

// Tracking alone, as it runs on the frames where no new read-back has arrived.
void TrackOnly(benchmark::State& state) {
    BlobDetector detector;
    const CellGrid cells = CellMeansOf(MakeFrame(0), kWidth, kHeight, 0);
    const std::vector<BlobDetection> detections = detector.Detect(cells.means, cells.cols, cells.rows, 0.5f, kBodies);
    BlobTracker tracker;
    for (auto _ : state) {
        tracker.Step(detections, 0.6f);
        benchmark::DoNotOptimize(tracker.Tracks().data());
    }
}
BENCHMARK(TrackOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
