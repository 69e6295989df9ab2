// A part of every frame: the frames of a run cut to one rectangle before the next sink takes
// them, so a detail (the HUD's texts) shows at full size.
#pragma once

#include "host/render/FrameSink.h"

#include <cstdint>

namespace render {

// A rectangle of a frame in pixels, from its top left corner.
struct CropRegion {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    bool FitsIn(uint32_t frameWidth, uint32_t frameHeight) const;
};

class CropSink : public FrameSink {
public:
    // The region must fit the frames that will come (FitsIn); `next` outlives this sink.
    CropSink(const CropRegion& region, FrameSink& next) : region_(region), next_(next) {}
    void Write(const host::Picture& picture) override;
    void Finish() override { next_.Finish(); }

    static host::Picture Cropped(const host::Picture& picture, const CropRegion& region);

private:
    CropRegion region_;
    FrameSink& next_;
};

}  // namespace render
