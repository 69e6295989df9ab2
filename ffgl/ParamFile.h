// A text parameter holding a file path, with the file extensions (without the dot) the host
// offers in its file chooser.
#pragma once

#include "ffgl/ParamText.h"

#include <string>
#include <vector>

namespace ffglqs {

class ParamFile : public ParamText {
public:
    ParamFile(std::string name, std::string defaultPath, std::vector<std::string> extensions);

    const std::vector<std::string>& GetExtensions() const { return extensions_; }

private:
    std::vector<std::string> extensions_;
};

}  // namespace ffglqs
