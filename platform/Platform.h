// The few operating-system services the plugin needs, behind one interface with a Windows, a
// Linux and a macOS implementation (platform/PlatformWin.cpp, platform/PlatformLinux.cpp,
// platform/PlatformMac.cpp; what Linux and macOS share is in platform/PlatformPosix.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Value of an environment variable; empty optional when it is not set (an empty value is set).
std::optional<std::string> GetEnv(const char* name);

// An environment to build paths from: GetEnv, or a test's own table.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// Writes text to the debugger output (OutputDebugString on Windows, standard error elsewhere).
void DebugOutput(const std::string& text);

// Opaque handle of the OpenGL context current on this thread (null when none). Used to key
// GL objects that may be shared between instances living in the same context.
void* CurrentGLContext();

// The folders installed fonts live in, in scan order; a folder may be missing. Windows: the
// system font folder and the per-user one; elsewhere the usual system, local and home folders
// (platform/FontFolders.h).
std::vector<std::string> FontFolders();

// One item of a folder listing.
struct FolderItem {
    enum class Kind { kFile, kFolder, kOther };
    std::string name;  // the item's name as the file system gives it (ANSI bytes on Windows)
    Kind kind = Kind::kOther;
};

// The items of `folder` without "." and ".."; empty when it cannot be listed. Only regular
// files count as kFile, so that reading one never blocks (a pipe or a device is kOther).
std::vector<FolderItem> ListFolder(const std::string& folder);

// `folder` and `name` joined with the platform's path separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// Byte size of the regular file at `path`; empty when there is none.
std::optional<uint64_t> RegularFileSize(const std::string& path);

#ifdef __APPLE__
// A symbol of the system's OpenGL framework, which is opened at the first call (the host has
// loaded it already); null when the framework or the symbol is missing.
void* OpenGLFrameworkSymbol(const char* name);

// True when every OpenGL 1.1 function the plugin calls directly was found in the framework
// (platform/GlCoreMac.cpp; GLEW loads the newer ones).
bool CoreGLFunctionsLoaded();
#endif

}  // namespace platform
