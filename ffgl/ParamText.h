// A parameter holding a string; its float value is unused (0).
#pragma once

#include "ffgl/Param.h"

#include <string>

namespace ffglqs {

class ParamText : public Param {
public:
    ParamText(std::string name, std::string defaultText);

    bool HoldsText() const override { return true; }

    const std::string& GetText() const { return text_; }
    // A null text stores the empty string.
    void SetText(const char* text) { text_ = text ? text : ""; }
    const std::string& GetDefaultText() const { return defaultText_; }

protected:
    ParamText(std::string name, uint32_t type, std::string defaultText);

private:
    std::string text_;
    std::string defaultText_;
};

}  // namespace ffglqs
