#include "host/render/PngSink.h"

#include "host/HostError.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace render {

void PngSink::Write(const host::Picture& picture) {
    const int stride = int(picture.width) * 4;
    if (!stbi_write_png(path_.c_str(), int(picture.width), int(picture.height), 4, picture.rgba.data(), stride))
        throw host::HostError("cannot write " + path_);
}

}  // namespace render
