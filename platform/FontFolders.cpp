#include "platform/FontFolders.h"

namespace platform {
namespace {

// The system's folders, then the given ones below $HOME when HOME is set and not empty.
std::vector<std::string> WithHomeFolders(std::vector<std::string> folders, const EnvironmentLookup& env,
                                         std::initializer_list<const char*> belowHome) {
    const std::optional<std::string> home = env("HOME");
    if (!home || home->empty()) return folders;
    for (const char* folder : belowHome) folders.push_back(*home + folder);
    return folders;
}

}  // namespace

std::vector<std::string> LinuxFontFolders(const EnvironmentLookup& env) {
    return WithHomeFolders({"/usr/share/fonts", "/usr/local/share/fonts"}, env, {"/.local/share/fonts", "/.fonts"});
}

std::vector<std::string> MacFontFolders(const EnvironmentLookup& env) {
    return WithHomeFolders({"/System/Library/Fonts", "/System/Library/Fonts/Supplemental", "/Library/Fonts"}, env,
                           {"/Library/Fonts"});
}

}  // namespace platform
