#include "framework/CopyPass.h"

#include "framework/PassDraw.h"

namespace fx {

void CopyPass::Draw(const ffgl::ScreenQuad& quad, GLuint source) {
    DrawQuad(quad, program_.Program(), {{"src", 0, source}});
}

}  // namespace fx
