// One instance of a loaded plugin on the current GL context, driven as a host drives it:
// instantiate with a viewport, parameters by name, time and beat, resize, frames through the
// host's own input textures and output framebuffer, event polling, de-instantiate.
//
// Around every GL call (instantiate, process, resize, de-instantiate) the host first sets
// non-default pack and unpack alignment (1) so that a plugin which "restores" defaults instead
// of the state it found is caught, then compares the whole GL state before and after and
// throws GlStateError listing what changed; any GL error raised by the call throws HostError.
// The GL context must be current for the instance's whole life, and the instance must be
// destroyed before its LoadedPlugin.
#pragma once

#include "ffgl/Abi.h"
#include "host/ParameterTable.h"
#include "host/Picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

class LoadedPlugin;
class HostTexture;
class OutputFramebuffer;

// One input picture; a hardware size larger than the picture makes its texture bigger than its
// content (0 = the picture's own size).
struct FrameInput {
    const Picture* picture = nullptr;
    uint32_t hardwareWidth = 0;
    uint32_t hardwareHeight = 0;
};

struct InstanceOptions {
    // Off by default: see GlStateSnapshot::Differences for why the unit may legitimately move.
    bool compareActiveTextureUnit = false;
    // Run right before and right after each GL call (after the host's own preparation and
    // around the state comparison) with the call's name ("instantiate", "process", "resize",
    // "de-instantiate"), so a test can play a host that leaves odd state behind and then
    // tidies up before it reads the output.
    std::function<void(const std::string& call)> beforeGlCall;
    std::function<void(const std::string& call)> afterGlCall;
};

class PluginInstance {
public:
    PluginInstance(LoadedPlugin& plugin, uint32_t width, uint32_t height, InstanceOptions options = {});
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // The plugin's table with this instance's display names filled in.
    const ParameterTable& Parameters() const { return parameters_; }
    void* Handle() const { return instance_; }

    void SetFloat(const std::string& name, float value);
    void SetOption(const std::string& name, const std::string& label);
    void SetOptionPosition(const std::string& name, uint32_t position);
    void SetText(const std::string& name, const std::string& text);
    // By the parameter's type: a number for float types, a label or position for options, the
    // text itself for text and file parameters. Throws HostError for a value that does not fit:
    // not a number, outside the parameter's range, or no such option (the message lists them).
    void Set(const std::string& name, const std::string& value);
    float GetFloat(const std::string& name) const;
    std::string GetText(const std::string& name) const;

    void SetTime(double seconds);
    void SetBeat(float bpm, float barPhase);
    void SetHostInfo(const std::string& name, const std::string& version);
    void Resize(uint32_t width, uint32_t height);

    // Runs one frame on the given inputs and returns the output, rows top first.
    Picture Process(const std::vector<FrameInput>& inputs);
    Picture Process(const Picture& input) { return Process({FrameInput{&input}}); }

    // Parameter events the plugin has pending (which it clears by answering).
    std::vector<ffgl::ParamEvent> PollEvents();

    // De-instantiates now, with the GL checks; the destructor does it quietly otherwise.
    void Close();

private:
    void SendParameter(const ParameterInfo& parameter, ffgl::Mixed value);
    void ReadDisplayNames();
    void RunGlCall(const std::string& what, const std::function<ffgl::Mixed()>& call);
    HostTexture& InputTexture(size_t slot, uint32_t hardwareWidth, uint32_t hardwareHeight);

    LoadedPlugin& plugin_;
    InstanceOptions options_;
    ParameterTable parameters_;
    void* instance_ = nullptr;
    std::vector<std::unique_ptr<HostTexture>> inputTextures_;
    std::unique_ptr<OutputFramebuffer> output_;
};

}  // namespace host
