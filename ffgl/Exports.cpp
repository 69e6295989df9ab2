// The library's only exported symbols: the FFGL entry point and the log-callback setter.
#include "ffgl/Dispatch.h"

#ifdef _WIN32
#define NX7_EXPORT __declspec(dllexport)
#define NX7_CALL __stdcall
#else
#define NX7_EXPORT __attribute__((visibility("default")))
#define NX7_CALL
#endif

extern "C" {

NX7_EXPORT ffgl::Mixed NX7_CALL plugMain(uint32_t code, ffgl::Mixed input, void* instance) {
    return ffgl::Dispatch(code, input, instance);
}

NX7_EXPORT void NX7_CALL SetLogCallback(ffgl::LogFunc callback) { ffgl::SetHostLogCallback(callback); }

}  // extern "C"
