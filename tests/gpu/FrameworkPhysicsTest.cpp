// The physics field on real frames: body velocity from optical flow on the mask, and the
// damped spring driven by the body's acceleration, read back from the physics pair.
#include "FrameworkRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The picture; the host viewport is kept wide and low so the field grid stays small (480 x 48).
constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 32;
constexpr uint32_t kViewportHeight = 16;
constexpr double kFrame60 = 1.0 / 60.0;
constexpr float kBodyWidth = 24.0f;  // pixels

// An opaque body on a transparent background, its left edge at `left` pixels; edge pixels
// are partly covered, so the body moves smoothly by fractions of a pixel.
host::Picture Body(float left) {
    host::Picture picture(kWidth, kHeight);
    for (uint32_t x = 0; x < kWidth; ++x) {
        const float covered = std::clamp(std::min(x + 1.0f, left + kBodyWidth) - std::max(float(x), left), 0.0f, 1.0f);
        const auto alpha = static_cast<uint8_t>(std::lround(covered * 255.0f));
        for (uint32_t y = 8; y < 24; ++y) {
            uint8_t* p = picture.At(x, y);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(alpha * 150 / 255);
            p[3] = alpha;
        }
    }
    return picture;
}

struct BodyMotion {
    float meanVelocityX = 0.0f;
    float meanVelocityY = 0.0f;
    float largestDisplacement = 0.0f;
};

// Body velocity averaged inside the body (mask above 0.5) and the largest displacement.
BodyMotion MeasureBody(const rig::Field& physics, const rig::Field& mask) {
    BodyMotion m;
    int inside = 0;
    for (int y = 0; y < physics.height; ++y) {
        for (int x = 0; x < physics.width; ++x) {
            const rig::Rgba p = physics.At(x, y);
            m.largestDisplacement = std::max({m.largestDisplacement, std::abs(p[2]), std::abs(p[3])});
            if (mask.At(x, y)[0] > 0.5f) {
                m.meanVelocityX += p[0];
                m.meanVelocityY += p[1];
                ++inside;
            }
        }
    }
    if (inside > 0) {
        m.meanVelocityX /= inside;
        m.meanVelocityY /= inside;
    }
    return m;
}

class Physics : public testing::Test {
protected:
    Physics()
        : rig_(kWidth, kViewportHeight, 0)  // Scope "Person", mask from alpha
    {
        rig_.Set("Edge_Smooth", 0.0f);
    }

    // One frame of the body at `left`; time advances by 1/60 s.
    BodyMotion Frame(float left) {
        time_ += kFrame60;
        rig_.SetTime(time_);
        rig_.Frame(Body(left));
        return MeasureBody(rig_.PhysicsField(), rig_.MaskField());
    }

    rig::Rig rig_;
    double time_ = 1.0;
};

// 0.5 pixel per frame at 60 frames per second over a 160 pixel wide picture.
constexpr float kStep = 0.5f;
constexpr float kBodySpeed = kStep * 60.0f / kWidth;  // 0.1875 uv/s

TEST_F(Physics, BodyVelocityHasTheBodysDirectionAndSpeed) {
    float left = 40.0f;
    for (int i = 0; i < 3; ++i) Frame(left);
    BodyMotion m;
    for (int i = 0; i < 30; ++i) m = Frame(left += kStep);
    EXPECT_GT(m.meanVelocityX, 0.3f * kBodySpeed) << "moving right";
    EXPECT_LT(m.meanVelocityX, 2.0f * kBodySpeed);
    EXPECT_LT(std::abs(m.meanVelocityY), 0.05f * kBodySpeed);
    for (int i = 0; i < 40; ++i) m = Frame(left -= kStep);
    EXPECT_LT(m.meanVelocityX, -0.3f * kBodySpeed) << "moving left";
    EXPECT_GT(m.meanVelocityX, -2.0f * kBodySpeed);

    rig_.Resize(kWidth, kViewportHeight + 4);  // a new field grid restarts the physics
    m = Frame(left -= kStep);
    EXPECT_EQ(m.meanVelocityX, 0.0f);
    EXPECT_EQ(m.largestDisplacement, 0.0f);
}

// Half floats hold 0.08 as 0.0800171.
constexpr float kDisplacementLimit = 0.0801f;

TEST_F(Physics, DisplacementStaysWithinItsLimitAndRelaxesWithOvershoot) {
    rig_.Set("Inertia", 2.0f);
    float left = 20.0f;
    for (int i = 0; i < 3; ++i) Frame(left);
    float largest = 0.0f;
    for (int i = 0; i < 20; ++i) largest = std::max(largest, Frame(left += 3.0f * kStep).largestDisplacement);
    EXPECT_GT(largest, 0.05f) << "a sudden start drives the spring hard";
    EXPECT_LE(largest, kDisplacementLimit);

    // The body stops; undriven, the spring swings back through rest and settles.
    rig_.Set("Inertia", 0.0f);
    const float u = (left + kBodyWidth / 2) / kWidth;
    const float start = rig_.PhysicsField().AtUV(u, 0.5f)[2];
    ASSERT_GT(std::abs(start), 0.01f);
    float overshoot = 0.0f;  // the furthest swing to the other side
    float last = start;
    for (int i = 0; i < 60; ++i) {
        Frame(left);
        last = rig_.PhysicsField().AtUV(u, 0.5f)[2];
        overshoot = std::max(overshoot, -last * std::copysign(1.0f, start));
    }
    EXPECT_GT(overshoot, 0.1f * std::abs(start));
    EXPECT_LT(overshoot, std::abs(start));
    EXPECT_LT(std::abs(last), 0.1f * std::abs(start)) << "settled after a second";
}

TEST_F(Physics, InertiaZeroLeavesTheSpringUndriven) {
    rig_.Set("Inertia", 0.0f);
    float left = 20.0f;
    for (int i = 0; i < 3; ++i) Frame(left);
    BodyMotion m;
    float largest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        m = Frame(left += 3.0f * kStep);
        largest = std::max(largest, m.largestDisplacement);
    }
    EXPECT_GT(m.meanVelocityX, 0.0f) << "the body does move";
    EXPECT_EQ(largest, 0.0f);
    const rig::Field spring = rig_.SpringField();
    float springSpeed = 0.0f;
    for (int y = 0; y < spring.height; ++y)
        for (int x = 0; x < spring.width; ++x)
            springSpeed = std::max({springSpeed, std::abs(spring.At(x, y)[0]), std::abs(spring.At(x, y)[1])});
    EXPECT_EQ(springSpeed, 0.0f);
}

}  // namespace
