// A 1 x 1 transparent texture that stands in for a texture a layer has not provided (yet), so
// that a sampler of the main program never reads an unbound or incomplete texture.
#pragma once

#include "ffgl/Gl.h"

namespace fx {

class EmptyTexture {
public:
    EmptyTexture() = default;
    EmptyTexture(const EmptyTexture&) = delete;
    EmptyTexture& operator=(const EmptyTexture&) = delete;

    // Creates the texture; the 2D binding of the active unit is kept.
    bool Create();
    void Release();

    GLuint Handle() const { return texture_; }

private:
    GLuint texture_ = 0;
};

}  // namespace fx
