/*
 * Drives a tracker step by step with hand-placed detections and checks which track takes which
 * detection, how box and alpha move, and when a track is dropped. Tracks, missed counts and the
 * next id carry over from one Step to the next, so every test or table case builds its own
 * tracker. One test takes its detections from a BlobDetector, and the last one passes the tracks
 * on to BlobUniforms to check the packed values.
 */
#include "tracking/BlobTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tracking/BlobDetector.h"
#include "tracking/BlobUniforms.h"

namespace {

// A detection of size 0.125 x 0.125 centred on (cx, cy); the half size is a power of two so the
// centre comes back exactly and distances at the match limit are not blurred by rounding.
constexpr float kHalf = 0.0625f;
// The area is passed separately and does not follow from the box, which would give 0.015625; tests
// use it to tell which detection a track took.
BlobDetection At(float cx, float cy, float area = 0.01f) {
    return BlobDetection{cx - kHalf, cy - kHalf, cx + kHalf, cy + kHalf, area};
}

const std::vector<BlobDetection> kNone;
constexpr float kSmooth = 0.6f;

// Steps until every track is matched and at (nearly) full alpha.
void Settle(BlobTracker& tracker, const std::vector<BlobDetection>& detections) {
    // Each matched step closes a fifth of the gap to full alpha, so 100 steps leave about 0.8^100,
    // or 2e-10, far below the 0.001 the fade test allows.
    for (int i = 0; i < 100; ++i) tracker.Step(detections, kSmooth);
}

TEST(BlobTracker, NewBodyStartsAtItsDetectionAndFadesIn) {
    BlobTracker tracker;
    tracker.Step({At(0.3f, 0.4f, 0.02f)}, kSmooth);
    ASSERT_EQ(tracker.Tracks().size(), 1u);
    const BlobTrack& track = tracker.Tracks()[0];
    EXPECT_EQ(track.id, 1);
    EXPECT_EQ(track.missed, 0);
    EXPECT_FLOAT_EQ(track.area, 0.02f);
    EXPECT_FLOAT_EQ(track.box[0], 0.3f - kHalf);
    EXPECT_FLOAT_EQ(track.box[3], 0.4f + kHalf);
    // The step that creates a track already applies its first fade step, 0 + (1 - 0) * 0.2, and
    // its first sixtieth of age.
    EXPECT_FLOAT_EQ(track.alpha, 0.2f);
    EXPECT_FLOAT_EQ(track.age, 1.0f / 60.0f);

    for (int i = 0; i < 4; ++i) tracker.Step({At(0.3f, 0.4f, 0.02f)}, kSmooth);
    EXPECT_NEAR(tracker.Tracks()[0].alpha, 1.0f - std::pow(0.8f, 5.0f), 1e-5f);  // 0.67
    EXPECT_NEAR(tracker.Tracks()[0].age, 5.0f / 60.0f, 1e-6f);
}

// The limit is 0.12 between centres, measured in a straight line and exclusive: (0.08, 0.08) is
// 0.113 away and matches, (0.09, 0.09) is 0.127 away and does not, and 0.12 along one axis already
// starts another track.
TEST(BlobTracker, DetectionWithinMatchDistanceFollowsTheBodyFartherStartsAnother) {
    const struct {
        float dx, dy;
        size_t tracks;
    } cases[] = {{0.0f, 0.0f, 1},  {0.11f, 0.0f, 1}, {0.0f, -0.119f, 1}, {0.08f, 0.08f, 1},
                 {0.12f, 0.0f, 2}, {0.0f, 0.12f, 2}, {0.09f, 0.09f, 2},  {-0.3f, 0.0f, 2}};
    for (const auto& c : cases) {
        BlobTracker tracker;
        tracker.Step({At(0.5f, 0.5f)}, kSmooth);
        tracker.Step({At(0.5f + c.dx, 0.5f + c.dy)}, kSmooth);
        EXPECT_EQ(tracker.Tracks().size(), c.tracks) << c.dx << ", " << c.dy;
        EXPECT_EQ(tracker.Tracks()[0].missed, c.tracks == 1 ? 0 : 1);
    }
}

// Tracks pick in list order and a taken detection is gone for those after it, so the second track
// misses. Pairing by the smallest distance overall would swap the two missed counts.
TEST(BlobTracker, EarlierTrackChoosesFirstEvenWhenALaterOneIsNearer) {
    BlobTracker tracker;
    tracker.Step({At(0.3f, 0.5f), At(0.45f, 0.5f)}, kSmooth);
    ASSERT_EQ(tracker.Tracks().size(), 2u);
    // 0.1 from the first track's centre, 0.05 from the second's.
    tracker.Step({At(0.4f, 0.5f)}, kSmooth);
    ASSERT_EQ(tracker.Tracks().size(), 2u);
    EXPECT_EQ(tracker.Tracks()[0].missed, 0);
    EXPECT_FLOAT_EQ(tracker.Tracks()[0].target[0], 0.4f - kHalf);
    EXPECT_EQ(tracker.Tracks()[1].missed, 1);
}

TEST(BlobTracker, OfTwoEquallyNearDetectionsTheEarlierWins) {
    BlobTracker tracker;
    tracker.Step({At(0.5f, 0.5f)}, kSmooth);
    // Both centres lie 0.0625 from the track, a power of two, so the distances tie exactly and
    // list order decides. The loser starts the second track with its own area.
    tracker.Step({At(0.5f, 0.5625f, 0.03f), At(0.5f, 0.4375f, 0.02f)}, kSmooth);
    ASSERT_EQ(tracker.Tracks().size(), 2u);
    EXPECT_FLOAT_EQ(tracker.Tracks()[0].area, 0.03f);
    EXPECT_FLOAT_EQ(tracker.Tracks()[1].area, 0.02f);
}

TEST(BlobTracker, NoMoreThanSixteenBodies) {
    std::vector<BlobDetection> grid;
    for (int i = 0; i < 20; ++i) grid.push_back(At(0.1f + 0.2f * (i % 5), 0.1f + 0.2f * (i / 5)));
    BlobTracker tracker;
    tracker.Step({grid.begin(), grid.begin() + 15}, kSmooth);
    EXPECT_EQ(tracker.Tracks().size(), 15u);
    tracker.Step(grid, kSmooth);  // room for one more only
    ASSERT_EQ(tracker.Tracks().size(), 16u);
    EXPECT_EQ(tracker.Tracks().back().id, 16);
    // The free place goes to the first unmatched detection in list order, grid[15]; the last four
    // are dropped.
    EXPECT_FLOAT_EQ(tracker.Tracks().back().target[0], grid[15].x0);
}

TEST(BlobTracker, OnlyTheSixteenLargestOfTwentyDetectionsAreFollowed) {
    // 20 bodies of 3..22 cells in a cell grid read back from the GPU, `Max_Blobs` 16.
    const int cols = 50, rows = 40;
    std::vector<float> means(cols * rows, 0.0f);
    for (int body = 0; body < 20; ++body) {
        // Body n fills 3 + n cells of row 2n, and the empty row between keeps neighbours from
        // joining. The last one, 22 cells in row 38, still fits the grid.
        for (int col = 0; col < 3 + body; ++col) means[body * 2 * cols + col] = 1.0f;
    }
    BlobDetector detector;
    const auto& detections = detector.Detect(means, cols, rows, 0.5f, BlobDetector::DetectionLimit(16.0f));
    BlobTracker tracker;
    tracker.Step(detections, kSmooth);
    // Neighbouring centres are only about 0.05 apart, inside the match limit, but each track finds
    // its own detection at distance zero and takes that.
    tracker.Step(detections, kSmooth);
    ASSERT_EQ(tracker.Tracks().size(), 16u);
    for (const BlobTrack& track : tracker.Tracks()) {
        EXPECT_GE(track.area, 7.0f / 2000.0f);
        EXPECT_EQ(track.missed, 0);
    }
}

TEST(BlobTracker, UnmatchedBodyFadesFromTheFourthStepAndIsGoneAfterTheTwentyFirst) {
    BlobTracker tracker;
    Settle(tracker, {At(0.5f, 0.5f), At(0.2f, 0.2f)});
    ASSERT_EQ(tracker.Tracks().size(), 2u);
    ASSERT_GT(tracker.Tracks()[0].alpha, 0.999f);

    float alpha = tracker.Tracks()[0].alpha;
    for (int step = 1; step <= 21; ++step) {
        tracker.Step(kNone, kSmooth);
        // Misses 1 to 3 hold or raise alpha and misses 4 to 20 multiply it by 0.8, down to about
        // 0.8^17, or 0.023. After step 21 the list is empty, so track 0 must not be read.
        if (step < 21) {
            ASSERT_EQ(tracker.Tracks().size(), 2u) << "step " << step;
            const float now = tracker.Tracks()[0].alpha;
            EXPECT_EQ(tracker.Tracks()[0].missed, step);
            if (step <= 3)
                EXPECT_GE(now, alpha) << "step " << step;
            else
                EXPECT_NEAR(now, alpha * 0.8f, 1e-6f) << "step " << step;
            alpha = now;
        }
    }
    EXPECT_TRUE(tracker.Tracks().empty());
}

TEST(BlobTracker, MatchDuringTheFadeBringsTheBodyBack) {
    BlobTracker tracker;
    Settle(tracker, {At(0.5f, 0.5f)});
    // Three held steps and seven fading ones leave alpha near 0.8^7, or 0.21; the match then lifts
    // it from there to about 0.37.
    for (int i = 0; i < 10; ++i) tracker.Step(kNone, kSmooth);
    const float faded = tracker.Tracks()[0].alpha;
    tracker.Step({At(0.52f, 0.5f)}, kSmooth);
    ASSERT_EQ(tracker.Tracks().size(), 1u);
    EXPECT_EQ(tracker.Tracks()[0].id, 1);
    EXPECT_EQ(tracker.Tracks()[0].missed, 0);
    EXPECT_NEAR(tracker.Tracks()[0].alpha, faded + (1.0f - faded) * 0.2f, 1e-6f);
}

TEST(BlobTracker, IdsAreNeverReused) {
    BlobTracker tracker;
    tracker.Step({At(0.5f, 0.5f)}, kSmooth);
    // Forty misses are well past the 21 that remove a track, and the id counter survives the empty
    // list.
    for (int i = 0; i < 40; ++i) tracker.Step(kNone, kSmooth);
    ASSERT_TRUE(tracker.Tracks().empty());
    tracker.Step({At(0.5f, 0.5f), At(0.1f, 0.1f)}, kSmooth);
    ASSERT_EQ(tracker.Tracks().size(), 2u);
    EXPECT_EQ(tracker.Tracks()[0].id, 2);
    EXPECT_EQ(tracker.Tracks()[1].id, 3);
}

TEST(BlobTracker, SmoothingMovesTheBoxAShareOfTheWayPerStep) {
    // Blob_Smooth is stored as the host sends it; outside 0..1 it acts as its nearest end, so
    // the box never overshoots its target or runs away from it.
    const struct {
        // The share at 0.5 is the midpoint of the two ends, (0.7 + 0.08) / 2 = 0.39, and a NaN
        // acts as 0.
        float blobSmooth, share;
    } cases[] = {{1.0f, 0.08f}, {0.0f, 0.7f},   {0.5f, 0.39f},  {3.0f, 0.08f},
                 {-2.0f, 0.7f}, {1e30f, 0.08f}, {-1e30f, 0.7f}, {std::nanf(""), 0.7f}};
    for (const auto& c : cases) {
        BlobTracker tracker;
        tracker.Step({At(0.5f, 0.5f)}, c.blobSmooth);
        // The move is 0.112 long, just inside the match limit, so the same track takes it. With a
        // share of 0.39 the left edge goes from 0.4375 to 0.4765.
        tracker.Step({At(0.6f, 0.45f)}, c.blobSmooth);
        const BlobTrack& track = tracker.Tracks()[0];
        EXPECT_NEAR(track.box[0], 0.5f - kHalf + 0.1f * c.share, 1e-6f) << c.blobSmooth;
        EXPECT_NEAR(track.box[2], 0.5f + kHalf + 0.1f * c.share, 1e-6f) << c.blobSmooth;
        EXPECT_NEAR(track.box[1], 0.5f - kHalf - 0.05f * c.share, 1e-6f) << c.blobSmooth;
        EXPECT_NEAR(track.box[3], 0.5f + kHalf - 0.05f * c.share, 1e-6f) << c.blobSmooth;
    }
}

TEST(BlobTracker, BoxKeepsMovingTowardsItsLastTargetWithoutNewDetections) {
    BlobTracker tracker;
    tracker.Step({At(0.5f, 0.5f)}, 0.0f);
    tracker.Step({At(0.6f, 0.5f)}, 0.0f);
    // An unmatched track keeps its last target. Two steps at share 0.7 leave 0.3 * 0.3 = 0.09 of
    // the 0.1 move, so the left edge ends at 0.5285.
    tracker.Step(kNone, 0.0f);
    EXPECT_NEAR(tracker.Tracks()[0].box[0], 0.5f - kHalf + 0.1f * (1.0f - 0.3f * 0.3f), 1e-6f);
}

TEST(BlobUniforms, CarryEveryTrackIncludingFadingOnesAndZeroTheRest) {
    BlobTracker tracker;
    tracker.Step({At(0.5f, 0.5f, 0.04f), At(0.2f, 0.2f, 0.01f)}, kSmooth);
    tracker.Step({At(0.5f, 0.5f, 0.04f)}, kSmooth);
    // Together with the step above this gives the second track five misses, past the three that
    // hold alpha but too few to remove it.
    for (int i = 0; i < 4; ++i) tracker.Step({At(0.5f, 0.5f, 0.04f)}, kSmooth);
    ASSERT_EQ(tracker.Tracks().size(), 2u);
    ASSERT_GT(tracker.Tracks()[1].missed, 3);  // fading

    const BlobUniforms uniforms = BlobUniforms::FromTracks(tracker.Tracks());
    EXPECT_EQ(uniforms.count, 2);
    for (int i = 0; i < 2; ++i) {
        const BlobTrack& track = tracker.Tracks()[i];
        for (int k = 0; k < 4; ++k) EXPECT_EQ(uniforms.box[i * 4 + k], track.box[k]);
        EXPECT_EQ(uniforms.info[i * 4 + 0], track.alpha);
        EXPECT_EQ(uniforms.info[i * 4 + 1], static_cast<float>(track.id));
        EXPECT_EQ(uniforms.info[i * 4 + 2], track.area);
        EXPECT_EQ(uniforms.info[i * 4 + 3], track.age);
    }
    for (int k = 8; k < kMaxBlobs * 4; ++k) {
        EXPECT_EQ(uniforms.box[k], 0.0f);
        EXPECT_EQ(uniforms.info[k], 0.0f);
    }
    EXPECT_EQ(BlobUniforms::FromTracks({}).count, 0);
}

}  // namespace
