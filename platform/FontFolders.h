// The font folders of Linux and macOS, built from a given environment (FontFolders() of
// platform/Platform.h answers the running system's list); folders in scan order, each may be
// missing.
#pragma once

#include "platform/Platform.h"

#include <string>
#include <vector>

namespace platform {

// /usr/share/fonts, /usr/local/share/fonts, then $HOME/.local/share/fonts and $HOME/.fonts.
std::vector<std::string> LinuxFontFolders(const EnvironmentLookup& env);

// /System/Library/Fonts, its Supplemental folder, /Library/Fonts, then $HOME/Library/Fonts.
std::vector<std::string> MacFontFolders(const EnvironmentLookup& env);

}  // namespace platform
