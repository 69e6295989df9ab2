// One FFGL 2.x plugin as a host sees it after loading: the library (or an in-process plugMain),
// its information, capabilities and parameter table. Loading asks exactly what a host asks
// before it makes instances; destruction sends de-initialise and then unloads the library.
// Every PluginInstance of a plugin must be destroyed before the plugin.
#pragma once

#include "ffgl/Abi.h"
#include "host/ParameterTable.h"
#include "host/PluginEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class SharedLibrary;

struct PluginDescription {
    uint32_t apiMajor = 0;
    uint32_t apiMinor = 0;
    std::string uniqueId;  // up to 4 characters
    std::string name;      // up to 16 characters
    uint32_t pluginType = 0;
    uint32_t versionMajor = 0;
    uint32_t versionMinor = 0;
    std::string description;
    std::string about;
    std::string shortName;
};

struct PluginCapabilities {
    uint32_t minimumInputs = 0;
    uint32_t maximumInputs = 0;
    uint32_t setTime = 0;             // answer to capability 5
    uint32_t topLeftOrientation = 0;  // answer to capability 16
};

struct PluginThumbnail {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBBAA, rows from the top
};

class LoadedPlugin {
public:
    // Loads the plugin file; throws HostError when it cannot be loaded, has no plugMain, or
    // answers FAIL to initialise, information or the parameter queries.
    explicit LoadedPlugin(const std::string& path);
    // Drives a plugMain linked into this process (no library is loaded or unloaded).
    explicit LoadedPlugin(ffgl::PlugMainFunc plugMain);
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    const PluginEntry& Entry() const { return entry_; }
    const PluginDescription& Description() const { return description_; }
    const PluginCapabilities& Capabilities() const { return capabilities_; }
    const ParameterTable& Parameters() const { return parameters_; }
    const PluginThumbnail& Thumbnail() const { return thumbnail_; }

private:
    static ffgl::PlugMainFunc FindPlugMain(const SharedLibrary& library);
    void Load();
    void ReadDescription();
    void ReadCapabilities();
    void ReadThumbnail();

    std::unique_ptr<SharedLibrary> library_;
    PluginEntry entry_;
    PluginDescription description_;
    PluginCapabilities capabilities_;
    ParameterTable parameters_;
    PluginThumbnail thumbnail_;
};

}  // namespace host
