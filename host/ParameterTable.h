// What a host learns about a plugin's parameters before it makes an instance: for every index
// its name, type, default, range, usage, visibility, group, option elements and file
// extensions. Display names need an instance and are filled in by PluginInstance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class PluginEntry;

struct OptionElement {
    std::string label;
    float value = 0.0f;
};

struct ParameterInfo {
    uint32_t index = 0;
    std::string name;
    std::string displayName;  // empty until an instance was asked; empty answer = use the name
    uint32_t type = 0;
    uint32_t usage = 0;
    uint32_t visible = 1;
    float defaultValue = 0.0f;  // float types
    std::string defaultText;    // text and file types
    float minimum = 0.0f;
    float maximum = 1.0f;
    std::string group;
    std::vector<OptionElement> elements;       // option and buffer types
    std::vector<uint32_t> separatorPositions;  // element index each separator sits before
    std::vector<std::string> fileExtensions;   // file type, without the dot

    bool IsString() const;  // text and file parameters carry strings, all others floats
};

class ParameterTable {
public:
    // Asks the plugin about every parameter, in the order a host does. Throws HostError when
    // the count, a name or a type is answered with FAIL.
    static ParameterTable Read(const PluginEntry& entry);

    size_t Size() const { return parameters_.size(); }
    const ParameterInfo& At(size_t index) const { return parameters_.at(index); }
    ParameterInfo& At(size_t index) { return parameters_.at(index); }
    // Exact, case-sensitive lookup; null when there is none of that name.
    const ParameterInfo* Find(const std::string& name) const;
    // Like Find, but throws HostError naming the parameter when it is missing.
    const ParameterInfo& Get(const std::string& name) const;

private:
    std::vector<ParameterInfo> parameters_;
};

}  // namespace host
