#ifdef _WIN32
#include "platform/Platform.h"

#include <windows.h>

#include <vector>

namespace platform {

std::optional<std::string> GetEnv(const char* name) {
    const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::vector<char> buffer(size);
    const DWORD written = GetEnvironmentVariableA(name, buffer.data(), size);
    return std::string(buffer.data(), written);
}

void DebugOutput(const std::string& text) { OutputDebugStringA(text.c_str()); }

void* CurrentGLContext() { return reinterpret_cast<void*>(wglGetCurrentContext()); }

}  // namespace platform
#endif
