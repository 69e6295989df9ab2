#if !defined(_WIN32) && !defined(__APPLE__)
#include "platform/FontFolders.h"
#include "platform/Platform.h"

#include <dlfcn.h>

namespace platform {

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

std::vector<std::string> FontFolders() { return LinuxFontFolders(GetEnv); }
}  // namespace platform
#endif
