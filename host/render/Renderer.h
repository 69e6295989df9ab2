// Drives one plugin instance over a run of frames: takes each input from a source, sends the
// frame time to the plugin as host time and writes the frame at the requested time to a sink.
#pragma once

#include "host/render/CommandLine.h"

namespace host {
class PluginInstance;
}

namespace render {

class FrameSink;
class FrameSource;

class Renderer {
public:
    explicit Renderer(const RenderOptions& options) : options_(options) {}
    // Renders the warm-up frames and then the frame at the requested time into the sink.
    void Run(host::PluginInstance& instance, FrameSource& source, FrameSink& sink) const;

private:
    const RenderOptions& options_;
};

}  // namespace render
