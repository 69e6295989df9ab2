// nx7render: renders the demo scene through an FFGL plugin on a headless GL context and writes
// a PNG. Errors are one line on standard error and a non-zero exit.
#include "host/EglContext.h"
#include "host/Plugin.h"
#include "host/PluginInstance.h"
#include "host/render/CommandLine.h"
#include "host/render/DemoScene.h"
#include "host/render/PngSink.h"
#include "host/render/Renderer.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* kDefaultPluginName = "NX7FLIR.so";

// The plugin built beside this program.
std::string DefaultPluginPath() {
    std::vector<char> path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return kDefaultPluginName;
    std::string exe(path.data(), size_t(length));
    return exe.substr(0, exe.find_last_of('/') + 1) + kDefaultPluginName;
}

int Render(const render::RenderOptions& options) {
    // The plugin's clock then follows the host time we send, so a time gives the same frame.
    setenv("FX_DEMO_CLOCK", "1", 1);
    host::EglContext context;
    host::Plugin plugin(options.pluginPath.empty() ? DefaultPluginPath() : options.pluginPath);
    host::PluginInstance instance(plugin, options.width, options.height);
    instance.SetHostInfo("nx7render", "1.0");
    for (const auto& [name, value] : options.parameters) instance.Set(name, value);
    render::DemoScene scene(options.width, options.height);
    render::PngSink sink(options.outPath);
    render::Renderer(options).Run(instance, scene, sink);
    instance.Close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const render::RenderOptions options = render::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(render::CommandLine::Usage().c_str(), stdout);
            return 0;
        }
        return Render(options);
    } catch (const std::exception& error) {
        std::string message = error.what();
        for (char& c : message)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "nx7render: %s\n", message.c_str());
        return 1;
    }
}
