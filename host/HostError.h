// Errors the headless host reports: a plugin that cannot be loaded, a call answered with FAIL,
// a GL error, or GL state left changed by the plugin. The message is one readable line (the
// state check adds one line per changed item).
#pragma once

#include <stdexcept>
#include <string>

namespace host {

class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

// The plugin returned from a GL call with the GL state different from how the host left it.
class GlStateError : public HostError {
public:
    explicit GlStateError(const std::string& message) : HostError(message) {}
};

}  // namespace host
