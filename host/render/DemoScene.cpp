/*
 * Draws each frame from nothing but the time: the room fills every pixel, then each figure is
 * built as a list of capsules from its joint angles and blended on top. The room has to come first
 * because it overwrites the picture, and the waver is drawn after the walker and so in front where
 * they overlap. Both axes are measured in frame heights, so x runs from 0 to the aspect ratio and
 * shapes keep their proportions at any size.
 */
#include "host/render/DemoScene.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr float kPi = 3.14159265f;
// The room is partly transparent and the people opaque, as a person-keyed video would be: an
// alpha mask then finds the people (below the usual 0.5 threshold the room is background),
// while the room still shows dimly where the alpha is not used.
constexpr float kRoomAlpha = 0.3f;

struct Point {
    float x, y;
};

// Sine goes to x and cosine to y because y grows downwards: an angle of pi / 2 moves the point
// towards +x, and pi moves it straight up.
Point Offset(Point from, float length, float angle) {
    // angle 0 points straight down; positive angles swing towards +x
    return {from.x + length * std::sin(angle), from.y + length * std::cos(angle)};
}

struct Colours {
    float skin[3];
    float shirt[3];
    float trousers[3];
};

// A person of the given height standing with the feet at (x, floor), limbs at the given angles.
std::vector<DemoScene::Capsule> Figure(float x, float floor, float height, const Colours& c, float leftLeg,
                                       float rightLeg, float leftUpperArm, float leftForearm, float rightUpperArm,
                                       float rightForearm) {
    // The body measures below are for a height of 1.75 and scale with this: a height of 0.62 gives
    // a unit of about 0.354, which puts the hip about 0.33 above the floor.
    const float unit = height / 1.75f;
    const Point hip{x, floor - 0.92f * unit};
    const Point neck{x, floor - 1.45f * unit};
    const Point shoulder{x, floor - 1.40f * unit};
    const float shoulderHalf = 0.19f * unit;
    auto part = [](Point a, Point b, float radius, const float* rgb) {
        return DemoScene::Capsule{a.x, a.y, b.x, b.y, radius, rgb[0], rgb[1], rgb[2]};
    };
    // The order of the parts is the drawing order: the torso covers the tops of the legs, and the
    // arms and head lie over the torso.
    std::vector<DemoScene::Capsule> parts;
    for (float side : {-1.0f, 1.0f}) {
        const float thigh = side < 0 ? leftLeg : rightLeg;
        const Point hipSide{hip.x + side * 0.09f * unit, hip.y};
        const Point knee = Offset(hipSide, 0.45f * unit, thigh);
        // The shin follows the thigh at a smaller angle with a constant lean towards -x: a thigh
        // at 0.35 gives 0.105, one at -0.35 gives -0.175.
        const Point ankle = Offset(knee, 0.45f * unit, thigh * 0.4f - 0.1f * std::fabs(thigh));
        parts.push_back(part(hipSide, knee, 0.075f * unit, c.trousers));
        parts.push_back(part(knee, ankle, 0.065f * unit, c.trousers));
    }
    parts.push_back(part(hip, shoulder, 0.17f * unit, c.shirt));
    for (float side : {-1.0f, 1.0f}) {
        const float upper = side < 0 ? leftUpperArm : rightUpperArm;
        const float fore = side < 0 ? leftForearm : rightForearm;
        const Point joint{shoulder.x + side * shoulderHalf, shoulder.y + 0.03f * unit};
        // Multiplying by the side mirrors the arms, so a positive angle swings either arm away
        // from the body. The leg angles are not mirrored.
        const Point elbow = Offset(joint, 0.32f * unit, side * upper);
        const Point hand = Offset(elbow, 0.30f * unit, side * fore);
        parts.push_back(part(joint, elbow, 0.055f * unit, c.shirt));
        parts.push_back(part(elbow, hand, 0.045f * unit, c.skin));
    }
    parts.push_back(part(neck, {neck.x, neck.y - 0.08f * unit}, 0.05f * unit, c.skin));
    const Point head{neck.x, neck.y - 0.19f * unit};
    // Both ends are the same point, which makes the capsule a disc.
    parts.push_back(part(head, head, 0.12f * unit, c.skin));
    return parts;
}

// Signed distance from a point to the capsule's edge, negative inside: the distance to the nearest
// point of the segment, less the radius.
float SegmentDistance(float px, float py, const DemoScene::Capsule& c) {
    const float abx = c.bx - c.ax, aby = c.by - c.ay;
    const float lengthSquared = abx * abx + aby * aby;
    // Position of the nearest point along the segment, 0 at one end and 1 at the other. A segment
    // of no length, such as the head, would divide by zero and uses its first end instead.
    float t = lengthSquared > 0.0f ? ((px - c.ax) * abx + (py - c.ay) * aby) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = px - (c.ax + t * abx), dy = py - (c.ay + t * aby);
    return std::sqrt(dx * dx + dy * dy) - c.radius;
}

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

DemoScene::DemoScene(uint32_t width, uint32_t height) : width_(width), height_(height) {}

host::Picture DemoScene::Frame(double seconds) {
    host::Picture picture(width_, height_);
    DrawRoom(picture);
    // Wrapping each hour keeps the float precise at late times. The movements do not jump there,
    // as 3600 seconds hold whole numbers of cycles: 225 crossings there and back, 3240 strides and
    // 4680 waves.
    const float t = float(std::fmod(seconds, 3600.0));
    const float aspect = float(width_) / float(height_);
    const float floor = 0.93f;

    // The walker crosses the room and turns back every 8 seconds.
    const float phase = std::fmod(t, 16.0f) / 8.0f;
    // Folds the phase of 0 to 2 into a way there and a way back: at 12 seconds the phase is 1.5
    // and the walker is at 0.5, halfway back.
    const float across = phase < 1.0f ? phase : 2.0f - phase;
    const float walkerX = aspect * (0.18f + 0.5f * across);
    const float stride = std::sin(t * 2.0f * kPi * 0.9f);
    const Colours walker{{0.86f, 0.66f, 0.55f}, {0.55f, 0.22f, 0.20f}, {0.20f, 0.22f, 0.30f}};
    DrawFigure(picture, Figure(walkerX, floor, 0.62f, walker, 0.35f * stride, -0.35f * stride, -0.3f * stride,
                               -0.2f * stride + 0.15f, 0.3f * stride, 0.2f * stride + 0.15f));

    // The waver stands to the right and waves the right arm above the head.
    const float wave = std::sin(t * 2.0f * kPi * 1.3f);
    const Colours waver{{0.80f, 0.60f, 0.48f}, {0.22f, 0.45f, 0.52f}, {0.28f, 0.26f, 0.24f}};
    // Only the right forearm moves, between 2.45 and 3.35; the upper arm stays at 2.5, which is
    // past horizontal and so holds the elbow above the shoulder.
    DrawFigure(picture, Figure(aspect * 0.80f, floor - 0.01f, 0.66f, waver, 0.08f, -0.08f, 0.15f, 0.1f, 2.5f,
                               2.9f + 0.45f * wave));
    return picture;
}

void DemoScene::DrawRoom(host::Picture& picture) const {
    const float wallTop[3] = {0.10f, 0.11f, 0.14f}, wallBottom[3] = {0.16f, 0.16f, 0.18f};
    const float floorNear[3] = {0.12f, 0.10f, 0.09f}, floorFar[3] = {0.07f, 0.06f, 0.06f};
    const float floorLine = 0.72f;
    const float aspect = float(width_) / float(height_);
    for (uint32_t y = 0; y < height_; ++y) {
        const float sy = (float(y) + 0.5f) / float(height_);
        for (uint32_t x = 0; x < width_; ++x) {
            // Divided by the height, not the width, to match the units of the figures; the half
            // samples the middle of the pixel.
            const float sx = (float(x) + 0.5f) / float(height_);
            float rgb[3];
            for (int i = 0; i < 3; ++i) {
                rgb[i] = sy < floorLine
                             ? wallTop[i] + (wallBottom[i] - wallTop[i]) * sy / floorLine
                             : floorFar[i] + (floorNear[i] - floorFar[i]) * (sy - floorLine) / (1 - floorLine);
            }
            // A dim window on the back wall and a doorway.
            const bool window = sx > aspect * 0.30f && sx < aspect * 0.55f && sy > 0.14f && sy < 0.45f;
            // The door has a fixed width in frame heights, while the window's width grows with the
            // aspect ratio.
            const bool door = sx > aspect * 0.05f && sx < aspect * 0.05f + 0.22f && sy > 0.25f && sy < floorLine;
            if (window) rgb[0] += 0.02f, rgb[1] += 0.03f, rgb[2] += 0.06f;
            if (door) rgb[0] *= 0.6f, rgb[1] *= 0.6f, rgb[2] *= 0.6f;
            uint8_t* p = picture.At(x, y);
            // The colour is scaled by the alpha because the picture is premultiplied; DrawFigure's
            // blending depends on that.
            p[0] = Byte(rgb[0] * kRoomAlpha), p[1] = Byte(rgb[1] * kRoomAlpha), p[2] = Byte(rgb[2] * kRoomAlpha);
            p[3] = Byte(kRoomAlpha);
        }
    }
}

void DemoScene::DrawFigure(host::Picture& picture, const std::vector<Capsule>& parts) const {
    const float pixel = 1.0f / float(height_);
    // Only the figure's bounding box needs visiting.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const Capsule& c : parts) {
        left = std::min({left, c.ax - c.radius, c.bx - c.radius});
        right = std::max({right, c.ax + c.radius, c.bx + c.radius});
        top = std::min({top, c.ay - c.radius, c.by - c.radius});
        bottom = std::max({bottom, c.ay + c.radius, c.by + c.radius});
    }
    // One pixel wider on each side to take in the soft edge, then cut to the frame. A figure
    // wholly outside leaves an empty range and draws nothing.
    const int x0 = std::max(0, int(left / pixel) - 1), x1 = std::min(int(width_) - 1, int(right / pixel) + 1);
    const int y0 = std::max(0, int(top / pixel) - 1), y1 = std::min(int(height_) - 1, int(bottom / pixel) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float sx = (float(x) + 0.5f) * pixel, sy = (float(y) + 0.5f) * pixel;
            // The last part drawn that covers the pixel wins, so later parts are in front.
            float coverage = 0.0f;
            const Capsule* front = nullptr;
            for (const Capsule& c : parts) {
                // The distance in pixels becomes an edge one pixel wide: 1 from half a pixel
                // inside, 0.5 on the edge, 0 from half a pixel outside.
                const float cover = std::clamp(0.5f - SegmentDistance(sx, sy, c) / pixel, 0.0f, 1.0f);
                if (cover > 0.0f) front = &c;
                // The colour comes from the front part but the coverage from whichever part covers
                // most, so the room does not show through the soft edge of one part lying over
                // another.
                coverage = std::max(coverage, cover);
            }
            if (!front) continue;
            uint8_t* p = picture.At(uint32_t(x), uint32_t(y));
            // An opaque part "over" the premultiplied room, alpha included.
            const float colour[4] = {front->r, front->g, front->b, 1.0f};
            // At half coverage the room's alpha of 77 becomes 127.5 + 38.5 = 166.
            for (int i = 0; i < 4; ++i) p[i] = Byte(colour[i] * coverage + p[i] / 255.0f * (1.0f - coverage));
        }
    }
}

}  // namespace render
