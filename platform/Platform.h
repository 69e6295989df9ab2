// The few operating-system services the plugin needs, behind one interface with a Windows
// and a POSIX implementation (platform/PlatformWin.cpp, platform/PlatformPosix.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Value of an environment variable; empty optional when it is not set (an empty value is set).
std::optional<std::string> GetEnv(const char* name);

// Writes text to the debugger output (OutputDebugString on Windows, standard error elsewhere).
void DebugOutput(const std::string& text);

// Opaque handle of the OpenGL context current on this thread (null when none). Used to key
// GL objects that may be shared between instances living in the same context.
void* CurrentGLContext();

// The folders installed fonts live in, in scan order; a folder may be missing. Windows: the
// system font folder and the per-user one; elsewhere the usual system, local and home folders.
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

}  // namespace platform
