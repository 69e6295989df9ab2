// Asynchronous transfer of a float texture's first channels from the GPU to the CPU (body
// tracking reads its cell grid this way, NX7 Alpha its people map): the texture is read into a pixel-pack buffer and a
// fence marks its completion; later frames poll the fence without waiting and copy the buffer
// out once the GPU is done. At most one read-back is in flight.
// Every call restores the pixel-pack buffer binding, the framebuffer bindings and the pack
// alignment it found.
#pragma once

#include <vector>

#include "ffgl/gl/Gl.h"

namespace ffgl {

class FieldReadback {
public:
    enum class Collection {
        NothingPending,
        NotReady,   // the GPU is not done; the read-back stays in flight
        Collected,  // Picture() now holds it
        Lost,       // the wait, the mapping or the unmapping failed; the read-back is dropped
    };

    FieldReadback() = default;
    FieldReadback(const FieldReadback&) = delete;
    FieldReadback& operator=(const FieldReadback&) = delete;

    // Polls the read-back in flight once, with a zero timeout.
    Collection Collect();

    bool Pending() const { return fence_ != nullptr; }

    // Reads the first `channels` (1..4) of colour attachment 0 of `framebuffer` (width x height
    // texels) into the buffer and fences it. Does nothing while a read-back is pending.
    void Request(GLuint framebuffer, int width, int height, int channels = 1);

    // Deletes the fence and the buffer (GL context required). The last collected picture stays.
    void Release();

    // The last collected picture: Width() x Height() texels of Channels() floats each, rows
    // from the bottom.
    const std::vector<float>& Picture() const { return picture_; }
    int Width() const { return pictureWidth_; }
    int Height() const { return pictureHeight_; }
    int Channels() const { return pictureChannels_; }

private:
    void DropFence();
    bool CopyOut();
    void EnsureStorage(GLsizeiptr bytes);

    GLuint buffer_ = 0;
    GLsizeiptr storageBytes_ = 0;
    GLsync fence_ = nullptr;
    int width_ = 0;  // of the read-back in flight
    int height_ = 0;
    int channels_ = 1;

    std::vector<float> picture_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    int pictureChannels_ = 1;
};

}  // namespace ffgl
