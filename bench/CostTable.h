// The rows of the cost table a VJ plans a show with: for each plugin the plain frame (every
// switchable feature off) and each feature switched on alone, by the parameter settings that do
// it, plus the parameters that are no feature of their own (their cost is the plain frame's, or
// they only steer a feature that has a row). Plain C++, so a test can hold it against the
// plugins' parameters.
#pragma once

#include <string>
#include <vector>

namespace bench {

// A parameter and its value as the render tool takes it: a number, or an option's label.
struct CostSetting {
    std::string param;
    std::string value;
};

struct CostRow {
    std::string feature;
    std::vector<CostSetting> settings;  // on top of the plain frame's
};

struct CostPlugin {
    std::string name;                    // as the plugin reports it to a host
    std::vector<CostSetting> plain;      // the plain frame: every feature off
    std::vector<CostRow> rows;           // one per feature
    std::vector<std::string> noFeature;  // parameters without a row, and why in the source
};

const std::vector<CostPlugin>& CostPlugins();

// The parameters of `plugin` (in host order) that neither a row's settings nor its noFeature
// list name: each needs a row or a place on that list.
std::vector<std::string> ParametersWithoutRow(const CostPlugin& plugin, const std::vector<std::string>& parameters);

}  // namespace bench
