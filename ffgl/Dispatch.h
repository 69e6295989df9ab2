// The host protocol: one function that answers every plugMain call. The exported plugMain
// forwards here, so tests can drive the protocol in-process.
#pragma once

#include "ffgl/Abi.h"

namespace ffgl {

Mixed Dispatch(uint32_t code, Mixed input, void* instance);

// Stores the host's logging function (may be null). Nothing is logged through it: shader
// diagnostics go to the debugger output and standard output instead.
void SetHostLogCallback(LogFunc callback);
LogFunc HostLogCallback();

}  // namespace ffgl
