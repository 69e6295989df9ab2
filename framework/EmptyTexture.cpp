#include "framework/EmptyTexture.h"

#include "ffgl/ScopedBindings.h"

namespace fx {

bool EmptyTexture::Create()
{
    Release();
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // One texel and no mipmap chain: complete only with a filter that uses no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    {
        // The texel comes from client memory even if the host left an unpack buffer bound.
        ffgl::ScopedPixelUnpackBufferBinding noUnpackBuffer(0);
        const GLubyte transparent[4] = {0, 0, 0, 0};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, transparent);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texture_ != 0;
}

void EmptyTexture::Release()
{
    if (texture_ != 0)
        glDeleteTextures(1, &texture_);
    texture_ = 0;
}

}  // namespace fx
