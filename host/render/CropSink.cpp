/*
 * Copies one fixed rectangle of each incoming picture into a new, smaller picture and passes that
 * to the next sink.
 */
#include "host/render/CropSink.h"

#include <algorithm>
#include <stdexcept>

namespace render {

// The position is tested first so the subtractions cannot go below zero: x 600 with width 40 just
// fits a 640-pixel frame, width 41 does not.
bool CropRegion::FitsIn(uint32_t frameWidth, uint32_t frameHeight) const {
    // Compared without adding, so no sum can wrap around.
    return width > 0 && height > 0 && x < frameWidth && y < frameHeight && width <= frameWidth - x &&
           height <= frameHeight - y;
}

host::Picture CropSink::Cropped(const host::Picture& picture, const CropRegion& region) {
    if (!region.FitsIn(picture.width, picture.height)) throw std::logic_error("crop region outside the frame");
    host::Picture part(region.width, region.height);
    for (uint32_t y = 0; y < region.height; ++y) {
        const uint8_t* row = picture.At(region.x, region.y + y);
        std::copy(row, row + size_t(region.width) * 4, part.At(0, y));
    }
    return part;
}

void CropSink::Write(const host::Picture& picture) { next_.Write(Cropped(picture, region_)); }

}  // namespace render
