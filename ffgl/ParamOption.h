// A parameter choosing one of a list of elements. The host is told each element's position
// (0, 1, 2, ...) as its value and sets the parameter to the position it picks; the stored
// value, which the shaders read, is that position.
#pragma once

#include "ffgl/Param.h"

#include <string>
#include <vector>

namespace ffglqs {

class ParamOption : public Param {
public:
    struct Element {
        std::string name;
        float value = 0.0f;  // kept with the label; the position is what the host sees
    };

    // One element per label; defaultIndex outside the list selects the first element.
    ParamOption(std::string name, const std::vector<std::string>& labels, uint32_t defaultIndex);

    // Truncates value to an element position; a valid position stores value as sent and
    // selects that element, anything else stores 0 and selects the first element.
    void SetValue(float value) override;

    const std::vector<Element>& GetElements() const { return elements_; }
    uint32_t GetCurrentIndex() const { return currentIndex_; }

private:
    std::vector<Element> elements_;
    uint32_t currentIndex_ = 0;
};

}  // namespace ffglqs
