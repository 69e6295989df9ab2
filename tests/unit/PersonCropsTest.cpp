// "Whole Body"'s CPU side: crop geometry, sightings on the read-back map, following people
// across read-backs (entering, leaving, crossing, more people than asked for) and the choice
// of crop per network run.
#include "matte/CropBox.h"
#include "matte/CropSchedule.h"
#include "matte/PeopleMap.h"
#include "matte/PersonTracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using matte::Box;

// Touching edges count as inside. The slack of 0.001 absorbs float rounding where a crop has been
// pushed against the border.
void ExpectInside(const Box& inner, const Box& outer) {
    EXPECT_GE(inner.x0, outer.x0 - 1e-3f);
    EXPECT_GE(inner.y0, outer.y0 - 1e-3f);
    EXPECT_LE(inner.x1, outer.x1 + 1e-3f);
    EXPECT_LE(inner.y1, outer.y1 + 1e-3f);
}

TEST(CropBox, CropsKeepThePersonWholeInsideThePicture) {
    struct Case {
        const char* name;
        // Corners as x0, y0, x1, y1 in picture units, with y growing upwards: the case at the top
        // reaches y = 1080 and the one at the bottom starts at 0.
        Box person;
        float aspect, width, height;
        bool whole;  // the person fits in a crop inside the picture
    };
    // In the case that does not fit, a square crop inside a 100 x 200 picture is at most 100 high,
    // while the person is 200 high. The crop must then still keep its shape and stay inside.
    const Case cases[] = {
        {"a standing person in the middle", {900, 300, 1000, 600}, 1.0f, 1920, 1080, true},
        {"at the left edge", {0, 300, 80, 600}, 1.0f, 1920, 1080, true},
        {"at the top right corner", {1850, 900, 1920, 1080}, 1.0f, 1920, 1080, true},
        {"at the bottom, landscape model", {400, 0, 500, 200}, 256.0f / 144.0f, 1920, 1080, true},
        {"taller than the picture allows", {10, 0, 60, 200}, 1.0f, 100, 200, false},
        {"a tall narrow picture", {20, 300, 80, 370}, 1.0f, 100, 800, true},
        {"a tiny picture", {0, 0, 4, 4}, 1.0f, 4, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Box crop = matte::CropAround(c.person, c.aspect, c.width, c.height);
        // The model's aspect holds even at the borders, so a crop has to be shifted or scaled as a
        // whole and not cut off at the edge.
        EXPECT_NEAR(crop.Width() / crop.Height(), c.aspect, 1e-3f);
        ExpectInside(crop, Box{0, 0, c.width, c.height});
        if (c.whole) {
            ExpectInside(c.person, crop);
            // The person fills most of the crop's height.
            EXPECT_GE(c.person.Height() / crop.Height(), std::min(0.7f, c.person.Height() / c.height));
        }
    }
}

TEST(CropBox, AHeadAndShouldersGrowDownwardsToABody) {
    const Box head{100, 400, 160, 460};
    // The top edge stays at 460 and the box grows downwards to 1.2 times its width: 60 * 1.2 = 72,
    // so y0 becomes 388. The second argument is the least height a person may have.
    const Box body = matte::PersonExtent(head, 50);
    EXPECT_FLOAT_EQ(body.y1, 460);
    EXPECT_FLOAT_EQ(body.Height(), 72);
    const Box standing{100, 200, 150, 460};
    // 260 high is already more than 1.2 * 50 = 60 and than the minimum of 50, so nothing is added.
    EXPECT_FLOAT_EQ(matte::PersonExtent(standing, 50).y0, 200) << "a full body stays as it is";
    // 1.2 times a width of 4 would be less than 5, so the minimum height of 50 decides.
    EXPECT_FLOAT_EQ(matte::PersonExtent(Box{0, 90, 4, 100}, 50).Height(), 50);
    EXPECT_FLOAT_EQ(matte::Overlap(head, head), 1.0f);
    EXPECT_FLOAT_EQ(matte::Overlap(head, Box{0, 0, 10, 10}), 0.0f);
}

// A map of width x height cells (probability, motion) with rectangles painted in.
struct Map {
    int width, height;
    std::vector<float> cells;
    // Cells start at zero, which means no person and no motion. Each takes two floats, hence the
    // factor 2 here and in the indexing.
    Map(int w, int h) : width(w), height(h), cells(static_cast<size_t>(w * h * 2), 0.0f) {}
    // Paints from x0, y0 up to but not including x1, y1, so a painted rectangle scales directly to
    // the box expected from it.
    void Paint(int x0, int y0, int x1, int y1, float probability, float motion) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                cells[static_cast<size_t>((y * width + x) * 2)] = probability;
                cells[static_cast<size_t>((y * width + x) * 2 + 1)] = motion;
            }
    }
    // The view points into `cells` without copying, so the map has to outlive it and `cells` must
    // not be resized while it is in use.
    matte::PeopleMapView View() const { return {cells.data(), width, height, 2}; }
};

TEST(PeopleMap, RegionsOfProbabilityOrMotionBecomeSightings) {
    Map map(64, 36);
    map.Paint(4, 10, 8, 20, 0.3f, 0.0f);     // a weak response on a small still person
    map.Paint(40, 5, 46, 25, 0.9f, 0.0f);    // a clear one
    map.Paint(20, 2, 23, 14, 0.0f, 0.2f);    // someone moving the network missed
    map.Paint(60, 30, 61, 31, 0.9f, 0.0f);   // one cell: too small for a person
    map.Paint(10, 30, 20, 32, 0.1f, 0.01f);  // below both thresholds
    // Sits alone at column 30 of row 0 and must neither count as a response nor spoil the sums of
    // the real regions.
    map.cells[static_cast<size_t>((0 * 64 + 30) * 2)] = std::numeric_limits<float>::quiet_NaN();
    // A 64 x 36 map over 640 x 360 makes each cell 10 units wide and high, so cells 40 to 46 and 5
    // to 25 become 400 to 460 and 50 to 250. The last argument, 22.5, is the smallest size
    // accepted, which rules out the single cell of 10.
    const auto sightings = matte::FindSightings(map.View(), 640, 360, 360 / 16.0f);
    ASSERT_EQ(sightings.size(), 3u);
    EXPECT_FLOAT_EQ(sightings[0].seen.x0, 400);  // strongest first
    EXPECT_FLOAT_EQ(sightings[0].seen.y0, 50);
    EXPECT_FLOAT_EQ(sightings[0].seen.x1, 460);
    EXPECT_FLOAT_EQ(sightings[0].seen.y1, 250);
    EXPECT_FLOAT_EQ(sightings[1].seen.x0, 40);
    EXPECT_FLOAT_EQ(sightings[2].seen.x0, 200);
    // A view without cells gives an empty result instead of being read.
    EXPECT_TRUE(matte::FindSightings(matte::PeopleMapView{}, 640, 360, 10).empty());
}

matte::Sighting At(float x0, float y0, float x1, float y1, float strength = 10.0f) {
    return matte::Sighting{Box{x0, y0, x1, y1}, strength};
}

// Runs read-backs at 30 per second, easing and fading in between as frames do.
void Step(matte::PersonTracks& tracks, const std::vector<matte::Sighting>& sightings, int maxPeople = 4) {
    // Matching comes first, then the time step, so a track created by this read-back already eases
    // and fades in the same step.
    tracks.See(sightings, 360, maxPeople);
    // No network runs in these tests, so every track is marked by hand as having a crop.
    for (auto& t : tracks.Tracks()) t.hasCrop = true;
    tracks.Advance(1.0f / 30.0f);
}

TEST(PersonTracks, FollowsEnteringMovingAndLeavingPeople) {
    matte::PersonTracks tracks;
    // Enters at the left edge and walks right.
    for (int i = 0; i < 10; ++i) Step(tracks, {At(float(i * 10), 100, float(i * 10 + 40), 250)});
    ASSERT_EQ(tracks.Tracks().size(), 1u);
    // A copy, because the later steps change the list and finally empty it, which would leave a
    // reference dangling.
    const matte::PersonTrack walker = tracks.Tracks()[0];
    EXPECT_EQ(walker.id, 1) << "the same person throughout";
    EXPECT_FLOAT_EQ(walker.fade, 1.0f);
    // The last sighting spans 90 to 130. The eased box lags behind it, and Aim() reaches out to
    // the newest sighting so that the person is not cut while the box catches up.
    EXPECT_GT(walker.person.x1, 90) << "the crop follows";
    EXPECT_LT(walker.person.x1, 130) << "eased";
    EXPECT_FLOAT_EQ(walker.Aim().x1, 130) << "the newest sighting stays whole";
    // Leaves: kept for a few read-backs, then fades out over half a second and is dropped.
    Step(tracks, {});
    EXPECT_FLOAT_EQ(tracks.Tracks()[0].fade, 1.0f);
    // One read-back has already missed the person, so this loop goes one past the limit: the fade
    // has begun but the track is still there.
    for (int i = 0; i < matte::PersonTracks::kMissedBeforeFade; ++i) Step(tracks, {});
    ASSERT_EQ(tracks.Tracks().size(), 1u);
    EXPECT_LT(tracks.Tracks()[0].fade, 1.0f);
    // Half a second is about 15 steps of 1/30 s. The bound of 20 leaves some room and ends the
    // loop if the track never goes away.
    for (int i = 0; i < 20 && !tracks.Tracks().empty(); ++i) Step(tracks, {});
    EXPECT_TRUE(tracks.Tracks().empty());
}

TEST(PersonTracks, SmallChangesOfASightingDoNotMoveTheCrop) {
    matte::PersonTracks tracks;
    Step(tracks, {At(100, 100, 140, 250)});
    for (int i = 0; i < 30; ++i) {
        // The left edge jumps between 96 and 104 and the top between 254 and 246. Both stay within
        // the tolerance around the first sighting, so the box must remain exactly at 100 and 250
        // and not drift.
        const float wobble = (i % 2) ? 4.0f : -4.0f;  // a response that wavers by a few texels
        Step(tracks, {At(100 + wobble, 100, 140 + wobble, 250 - wobble)});
    }
    ASSERT_EQ(tracks.Tracks().size(), 1u);
    EXPECT_FLOAT_EQ(tracks.Tracks()[0].person.x0, 100);
    EXPECT_FLOAT_EQ(tracks.Tracks()[0].person.y1, 250);
}

TEST(PersonTracks, PeopleCrossingKeepTheirOwnCrops) {
    matte::PersonTracks tracks;
    Step(tracks, {At(100, 100, 140, 250), At(300, 100, 340, 250, 9.0f)});
    for (int i = 0; i < 5; ++i) Step(tracks, {At(100, 100, 140, 250), At(300, 100, 340, 250, 9.0f)});
    ASSERT_EQ(tracks.Tracks().size(), 2u);
    // While they pass each other the map shows one region over both.
    for (int i = 0; i < 8; ++i) Step(tracks, {At(90, 100, 350, 250)});
    ASSERT_EQ(tracks.Tracks().size(), 2u);
    for (const auto& t : tracks.Tracks()) EXPECT_FLOAT_EQ(t.fade, 1.0f) << t.id;
    // Then apart again, swapped.
    for (int i = 0; i < 5; ++i) Step(tracks, {At(300, 100, 340, 250), At(100, 100, 140, 250, 9.0f)});
    ASSERT_EQ(tracks.Tracks().size(), 2u);
    // The first two people got the ids 1 and 2. The sum does not depend on their order, and a new
    // id in place of either would make it larger than 3.
    EXPECT_EQ(tracks.Tracks()[0].id + tracks.Tracks()[1].id, 3) << "nobody new";
}

TEST(PersonTracks, TakesNoMorePeopleThanAsked) {
    const std::vector<matte::Sighting> three = {At(10, 100, 50, 250, 30), At(200, 100, 240, 250, 20),
                                                At(400, 100, 440, 250, 10)};
    matte::PersonTracks tracks;
    // With room for one, the weaker sightings must not start tracks of their own, however often
    // they are repeated.
    for (int i = 0; i < 5; ++i) Step(tracks, three, 1);
    ASSERT_EQ(tracks.Tracks().size(), 1u);
    EXPECT_FLOAT_EQ(tracks.Tracks()[0].target.x0, 10) << "the strongest";
    for (int i = 0; i < 5; ++i) Step(tracks, three, 4);
    EXPECT_EQ(tracks.Tracks().size(), 3u);
    // Limit takes effect at once, without the fade that a person leaving the picture gets, and
    // keeps the longest-followed track with id 1.
    tracks.Limit(2);
    EXPECT_EQ(tracks.Tracks().size(), 2u);
    EXPECT_EQ(tracks.Tracks()[0].id, 1);
}

TEST(ScanWindows, CoverThePictureAtAZoomedScale) {
    const struct {
        float width, height, aspect;
    } cases[] = {{1920, 1080, 1.0f}, {640, 360, 256.0f / 144.0f}, {100, 800, 1.0f}, {3, 2, 1.0f}};
    for (const auto& c : cases) {
        const auto windows = matte::ScanWindows(c.width, c.height, c.aspect);
        ASSERT_FALSE(windows.empty());
        // Every point of the picture lies in a window; every window is inside the picture.
        for (float y = 0.5f; y < c.height; y += c.height / 17.0f) {
            for (float x = 0.5f; x < c.width; x += c.width / 17.0f) {
                bool covered = false;
                for (const Box& w : windows) covered = covered || w.Contains(x, y);
                EXPECT_TRUE(covered) << c.width << "x" << c.height << " at " << x << ", " << y;
            }
        }
        for (const Box& w : windows) {
            ExpectInside(w, Box{0, 0, c.width, c.height});
            // Windows are 0.4 times the height of the largest crop that fits: 1920 x 1080 at
            // aspect 1 gives 432, and 100 x 800 gives 40 because there the width is the limit.
            EXPECT_NEAR(w.Height(), 0.4f * std::min(c.width / c.aspect, c.height), 1e-3f);
        }
    }
    // A picture with no size or a NaN size gives no windows at all, so the window count never
    // comes from a division by such a size.
    EXPECT_TRUE(matte::ScanWindows(0, 100, 1.0f).empty());
    EXPECT_TRUE(matte::ScanWindows(std::numeric_limits<float>::quiet_NaN(), 100, 1.0f).empty());
}

TEST(CropSchedule, ScansUntilPeopleAreFoundThenTakesTheOldestCropFirst) {
    matte::CropSchedule schedule;
    std::vector<matte::PersonTrack> tracks;
    // The arguments are the run number, the people followed, how many are asked for, the picture's
    // size and the model's aspect. The schedule itself remembers where the scan stands, so two
    // calls with the same tracks give different windows.
    const auto first = schedule.Next(0, tracks, 4, 640, 360, 1.0f);
    const auto second = schedule.Next(1, tracks, 4, 640, 360, 1.0f);
    EXPECT_EQ(first.kind, matte::CropChoice::Kind::Scan);
    EXPECT_EQ(second.kind, matte::CropChoice::Kind::Scan);
    EXPECT_NE(first.crop.x0, second.crop.x0) << "the scan moves on";

    tracks.resize(2);
    tracks[0].person = Box{100, 100, 140, 250};
    // `lastRun` is the run that last served a person. At run 5 the first has waited one run and
    // the second three, so the second is due.
    tracks[0].lastRun = 4;
    tracks[1].person = Box{300, 100, 340, 250};
    tracks[1].lastRun = 2;
    const auto person = schedule.Next(5, tracks, 4, 640, 360, 1.0f);
    ASSERT_EQ(person.kind, matte::CropChoice::Kind::Person);
    // `track` is an index into the list passed in, not a person's id, so it is valid only until
    // that list changes.
    EXPECT_EQ(person.track, 1);
    ExpectInside(tracks[1].person, person.crop);
    EXPECT_EQ(schedule.Next(6, tracks, 4, 640, 360, 1.0f).kind, matte::CropChoice::Kind::Scan) << "now and then";
    EXPECT_EQ(schedule.Next(6, tracks, 2, 640, 360, 1.0f).kind, matte::CropChoice::Kind::Person)
        << "no scan when as many people are followed as asked for";
    // This track still has the oldest run, but having been missed this often it is passed over,
    // and the turn goes to the person still in view.
    tracks[1].missed = matte::PersonTracks::kMissedBeforeFade;
    EXPECT_EQ(schedule.Next(5, tracks, 2, 640, 360, 1.0f).track, 0) << "nobody gone gets the network";
}

}  // namespace
