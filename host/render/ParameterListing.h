// What `nx7render --list PARAM` prints about one parameter: for an option parameter every
// option with its position, one a line, so a user can pick one by name; for the others the
// values it takes and its default.
#pragma once

#include "host/ParameterTable.h"

#include <string>

namespace render {

std::string ParameterListing(const host::ParameterInfo& parameter);

}  // namespace render
