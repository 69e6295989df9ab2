#include "host/render/Renderer.h"

#include "host/PluginInstance.h"
#include "host/render/FrameSink.h"
#include "host/render/FrameSource.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr float kHostBpm = 120.0f;

}  // namespace

void Renderer::Run(host::PluginInstance& instance, FrameSource& source, FrameSink& sink) const {
    const double step = 1.0 / options_.frameRate;
    // The run-up starts no earlier than 0, so a frame near the start has a shorter one. The
    // small slack keeps a time that is a whole number of frames from losing one to rounding.
    const double framesBefore = std::floor(options_.time / step + 1e-6);
    const uint32_t warmup = uint32_t(std::min<double>(options_.warmupFrames, framesBefore));
    for (uint32_t frame = 0; frame <= warmup; ++frame) {
        const double seconds = options_.time - (warmup - frame) * step;
        const double beats = seconds * kHostBpm / 60.0;
        instance.SetTime(seconds);
        instance.SetBeat(kHostBpm, float((beats / 4.0) - std::floor(beats / 4.0)));
        host::Picture output = instance.Process(source.Frame(seconds));
        instance.PollEvents();
        if (frame == warmup) sink.Write(output);
    }
    sink.Finish();
}

}  // namespace render
