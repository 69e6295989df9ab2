#ifndef _WIN32
#include "platform/Platform.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

std::optional<std::string> GetEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

void DebugOutput(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

namespace {
using GetCurrentContextFunc = void* (*)();

GetCurrentContextFunc Lookup(const char* name) {
    return reinterpret_cast<GetCurrentContextFunc>(dlsym(RTLD_DEFAULT, name));
}
}  // namespace

// The host owns the context and may have made it with EGL or GLX, and both libraries can be
// loaded at once (GLEW pulls in GLX); ask each one already in the process, linking neither.
void* CurrentGLContext() {
    static const GetCurrentContextFunc egl = Lookup("eglGetCurrentContext");
    static const GetCurrentContextFunc glx = Lookup("glXGetCurrentContext");
    if (void* context = egl ? egl() : nullptr) return context;
    return glx ? glx() : nullptr;
}

}  // namespace platform
#endif
