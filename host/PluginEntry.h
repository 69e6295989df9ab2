// The plugin's plugMain with the host's side of the calling rules: typed inputs, FAIL read from
// the low 32 bits only, and bounded copies of strings the plugin owns.
#pragma once

#include "ffgl/Abi.h"

#include <cstddef>
#include <string>

namespace host {

class PluginEntry {
public:
    explicit PluginEntry(ffgl::PlugMainFunc plugMain) : plugMain_(plugMain) {}

    ffgl::Mixed Call(uint32_t code, ffgl::Mixed input, void* instance = nullptr) const;
    ffgl::Mixed CallValue(uint32_t code, uint32_t value, void* instance = nullptr) const;
    ffgl::Mixed CallPointer(uint32_t code, const void* input, void* instance = nullptr) const;

    // The code's answer as a 32-bit value; throws HostError naming the call when it is FAIL.
    uint32_t Require(uint32_t code, ffgl::Mixed input, void* instance, const std::string& what) const;

    static bool IsFail(ffgl::Mixed result) { return result.u32 == ffgl::kFail; }
    // A string result: empty for FAIL or null, otherwise at most maxChars bytes of it.
    static std::string CopyString(ffgl::Mixed result, size_t maxChars);
    // A string the plugin copies into a host buffer (parameter group, display name): at most
    // capacity bytes, empty when the call answers FAIL.
    std::string QueryString(uint32_t code, uint32_t index, uint32_t capacity, void* instance = nullptr) const;

private:
    ffgl::PlugMainFunc plugMain_;
};

}  // namespace host
