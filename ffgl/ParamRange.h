// A standard float parameter with the range the host offers. Values outside the range are
// kept as sent: the range guides the host's control, it does not bound the value.
#pragma once

#include "ffgl/Param.h"

namespace ffglqs {

class ParamRange : public Param {
public:
    struct Range {
        float min;
        float max;
    };

    ParamRange(std::string name, float defaultValue, Range range);

    Range GetRange() const { return range_; }

private:
    Range range_;
};

}  // namespace ffglqs
