// The identity of the library's one plugin and the factory that builds its instances,
// registered by a static initialiser when the library is loaded.
#pragma once

#include "ffgl/Abi.h"

#include <string>

class CFFGLPlugin;

namespace ffgl {

// Builds a new instance (no GL); answers kSuccess and the instance, or kFail.
using PluginFactory = uint32_t (*)(CFFGLPlugin** instance);

struct PluginIdentity {
    std::string uniqueId;  // exactly four characters
    std::string name;      // at most sixteen characters reach the host
    uint32_t type = kEffect;
    uint32_t apiMajor = 2;
    uint32_t apiMinor = 1;
    uint32_t pluginMajor = 1;
    uint32_t pluginMinor = 0;
    std::string description;
    std::string about;
};

// Registers the plugin at load time: construct one static instance in the plugin's source.
class PluginRegistrar {
public:
    PluginRegistrar(const PluginIdentity& identity, PluginFactory factory);
};

// The registered records; null when nothing is registered.
const PluginInfo* RegisteredInfo();
const ExtendedInfo* RegisteredExtendedInfo();
PluginFactory RegisteredFactory();

}  // namespace ffgl
