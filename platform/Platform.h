// The few operating-system services the plugin needs, behind one interface with a Windows
// and a POSIX implementation (platform/PlatformWin.cpp, platform/PlatformPosix.cpp).
#pragma once

#include <optional>
#include <string>

namespace platform {

// Value of an environment variable; empty optional when it is not set (an empty value is set).
std::optional<std::string> GetEnv(const char* name);

// Writes text to the debugger output (OutputDebugString on Windows, standard error elsewhere).
void DebugOutput(const std::string& text);

// Opaque handle of the OpenGL context current on this thread (null when none). Used to key
// GL objects that may be shared between instances living in the same context.
void* CurrentGLContext();

}  // namespace platform
