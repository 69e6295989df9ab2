// A host parameter: its name (also its uniform name and lookup key), display name, group,
// FFGL type code and float value. The kinds that need more (range, option elements, text,
// file extensions) derive from it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace ffglqs {

class Param {
public:
    Param(std::string name, uint32_t type, float defaultValue);
    virtual ~Param() = default;
    Param(const Param&) = delete;
    Param& operator=(const Param&) = delete;

    const std::string& GetName() const { return name_; }
    uint32_t GetType() const { return type_; }

    // The name the host shows; empty means "show the name".
    const std::string& GetDisplayName() const { return displayName_; }
    void SetDisplayName(std::string displayName) { displayName_ = std::move(displayName); }

    // Consecutive parameters with the same group fold together in the host; empty = none.
    const std::string& GetGroup() const { return group_; }
    void SetGroup(std::string group) { group_ = std::move(group); }

    float GetValue() const { return value_; }
    virtual void SetValue(float value) { value_ = value; }
    float GetDefaultValue() const { return defaultValue_; }

    // Text and file parameters carry a string instead of a float.
    virtual bool HoldsText() const { return false; }

protected:
    float value_;
    float defaultValue_;

private:
    std::string name_;
    uint32_t type_;
    std::string displayName_;
    std::string group_;
};

}  // namespace ffglqs
