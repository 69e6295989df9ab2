#ifdef __APPLE__
#include "platform/FontFolders.h"
#include "platform/Platform.h"

#include <dlfcn.h>

namespace platform {
namespace {

// The framework's own binary; opening it again only counts up the host's reference.
constexpr const char* kOpenGLFramework = "/System/Library/Frameworks/OpenGL.framework/OpenGL";

}  // namespace

void* OpenGLFrameworkSymbol(const char* name) {
    static void* const framework = dlopen(kOpenGLFramework, RTLD_LAZY | RTLD_LOCAL);
    return framework ? dlsym(framework, name) : nullptr;
}

// Every OpenGL context of a macOS host is a CGL context, whatever made it (NSOpenGLContext,
// CGL itself); the framework is asked at run time, as nothing links it.
void* CurrentGLContext() {
    using GetCurrentContextFunc = void* (*)();
    static const auto current = reinterpret_cast<GetCurrentContextFunc>(OpenGLFrameworkSymbol("CGLGetCurrentContext"));
    return current ? current() : nullptr;
}

std::vector<std::string> FontFolders() { return MacFontFolders(GetEnv); }

}  // namespace platform
#endif
