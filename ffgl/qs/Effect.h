// The quick-start layer for effects: the fragment header also declares the input texture and
// the texture coordinate i_uv, which the effect vertex shader derives from the quad's
// coordinate and the uniform maxUV. Top-left texture orientation is not requested.
#pragma once

#include "ffgl/qs/Plugin.h"

namespace ffglqs {

class Effect : public Plugin {
public:
    Effect();
};

}  // namespace ffglqs
