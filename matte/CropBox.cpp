#include "matte/CropBox.h"

#include <algorithm>

namespace matte {
namespace {

// Share of the crop's height left free above and below the person: the network sees the
// whole body with some surroundings, as on the portraits it was trained for.
constexpr float kMargin = 0.08f;

// Moves [low, low + size) inside [0, limit); centred when it is the larger.
float Inside(float low, float size, float limit) {
    if (size >= limit) return 0.5f * (limit - size);
    return std::clamp(low, 0.0f, limit - size);
}

}  // namespace

float Overlap(const Box& a, const Box& b) {
    const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    if (w <= 0.0f || h <= 0.0f) return 0.0f;
    const float shared = w * h;
    const float total = a.Width() * a.Height() + b.Width() * b.Height() - shared;
    return total > 0.0f ? shared / total : 0.0f;
}

Box PersonExtent(const Box& seen, float minHeight) {
    Box person = seen;
    // A region much wider than high is more likely several people or outstretched arms than
    // one person's top: it grows no more than to two and a half times its height.
    const float height = std::max({seen.Height(), std::min(1.2f * seen.Width(), 2.5f * seen.Height()), minHeight});
    person.y0 = seen.y1 - height;
    return person;
}

Box CropAround(const Box& person, float aspect, float width, float height) {
    const float safeAspect = std::max(aspect, 1e-3f);
    float cropHeight = std::max(person.Height(), person.Width() / safeAspect) / (1.0f - 2.0f * kMargin);
    float cropWidth = cropHeight * safeAspect;
    // No larger than the picture: what does not fit is the network's whole-picture view anyway.
    const float shrink = std::min({1.0f, width / std::max(cropWidth, 1e-3f), height / std::max(cropHeight, 1e-3f)});
    cropWidth *= shrink;
    cropHeight *= shrink;
    Box crop;
    crop.x0 = Inside(person.CentreX() - 0.5f * cropWidth, cropWidth, width);
    crop.y0 = Inside(person.CentreY() - 0.5f * cropHeight, cropHeight, height);
    crop.x1 = crop.x0 + cropWidth;
    crop.y1 = crop.y0 + cropHeight;
    return crop;
}

}  // namespace matte
