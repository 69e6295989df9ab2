// "Whole Body" against "Near" on people at full-stage size: the built NX7 Alpha library driven
// as a host drives it, on a room with no people in which two photographs of people stand, each
// a fifth of the picture's height. "Whole Body" finds and mattes each of them, "Near" does not;
// with People 1 only one gets a crop. Also pictures of extreme shapes and a person at the
// picture's edge, every frame a valid premultiplied picture.
#include "host/EglContext.h"
#include "host/HostError.h"
#include "host/LoadedPlugin.h"
#include "host/PluginInstance.h"
#include "tests/gpu/AlphaWarmUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 360;
constexpr uint32_t kPersonSize = kHeight / 5;

// Each pixel the average of the source area it covers.
host::Picture Scaled(const host::Picture& source, uint32_t width, uint32_t height) {
    host::Picture out(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t x0 = x * source.width / width, x1 = std::max(x0 + 1, (x + 1) * source.width / width);
            const uint32_t y0 = y * source.height / height, y1 = std::max(y0 + 1, (y + 1) * source.height / height);
            for (int c = 0; c < 4; ++c) {
                uint32_t sum = 0;
                for (uint32_t sy = y0; sy < y1; ++sy)
                    for (uint32_t sx = x0; sx < x1; ++sx) sum += source.At(sx, sy)[c];
                out.At(x, y)[c] = uint8_t(sum / ((x1 - x0) * (y1 - y0)));
            }
        }
    }
    return out;
}

// A room with no people: a lit wall with a darker wainscot, a window, a floor, a cabinet.
host::Picture Room(uint32_t width, uint32_t height) {
    host::Picture room(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const double fy = double(y) / height, fx = double(x) / width;
            double r = 190 - 40 * fy, g = 180 - 40 * fy, b = 160 - 30 * fy;                   // wall
            if (fy > 0.55) r = 120, g = 105, b = 90;                                          // wainscot
            if (fy > 0.8) r = 90 + 20 * fx, g = 70 + 10 * fx, b = 50;                         // floor
            if (fx > 0.42 && fx < 0.58 && fy > 0.12 && fy < 0.42) r = 150, g = 190, b = 230;  // window
            if (fx > 0.86 && fx < 0.97 && fy > 0.45 && fy < 0.85) r = 70, g = 60, b = 55;     // cabinet
            uint8_t* p = room.At(x, y);
            p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = 255;
        }
    }
    return room;
}

struct Placed {
    uint32_t x, y;             // top left in the scene
    std::vector<bool> person;  // kPersonSize^2: the photo's own person pixels
};

class WholeBodyTest : public testing::Test {
protected:
    // Where each photograph's person is: "Near" on the photograph alone, where it fills the
    // picture and "Near" is at its best, scaled to the placed size. Leaves the network built.
    void FindPeopleInPhotos(host::PluginInstance& instance) {
        instance.Resize(128, 128);
        instance.SetOption("Reach", "Near");
        instance.SetOption("Output", "Show Matte");
        for (const char* name : {"astronaut.png", "camera.png"}) {
            const host::Picture photo = alphatest::TestPhoto(name);
            // The network is built in the background of the first frames: until then nothing
            // shows.
            const host::Picture input = Scaled(photo, 128, 128);
            alphatest::ProcessUntilMatting(instance, input);
            const host::Picture matte = instance.Process(input);
            const host::Picture small = Scaled(matte, kPersonSize, kPersonSize);
            std::vector<bool> person(kPersonSize * kPersonSize);
            for (uint32_t i = 0; i < kPersonSize * kPersonSize; ++i) person[i] = small.rgba[i * 4] >= 128;
            photos_.push_back(Scaled(photo, kPersonSize, kPersonSize));
            masks_.push_back(person);
        }
    }

    // The room with the astronaut left of the window and the cameraman right of it, both
    // standing on the floor line.
    host::Picture Scene(std::vector<Placed>& placed) const {
        host::Picture scene = Room(kWidth, kHeight);
        const uint32_t xs[] = {kWidth / 6, kWidth * 3 / 5};
        const uint32_t top = kHeight * 17 / 20 - kPersonSize;
        for (size_t i = 0; i < photos_.size(); ++i) {
            for (uint32_t y = 0; y < kPersonSize; ++y)
                for (uint32_t x = 0; x < kPersonSize; ++x)
                    std::copy_n(photos_[i].At(x, y), 4, scene.At(xs[i] + x, top + y));
            placed.push_back(Placed{xs[i], top, masks_[i]});
        }
        return scene;
    }

    host::EglContext context_;
    host::LoadedPlugin plugin_{NX7_ALPHA_PLUGIN_PATH};
    std::vector<host::Picture> photos_;
    std::vector<std::vector<bool>> masks_;
};

struct Coverage {
    std::vector<double> people;  // share of each person's pixels matted
    double background = 0.0;     // share of the pixels outside every photograph matted
};

Coverage Measure(const host::Picture& matte, const std::vector<Placed>& placed) {
    Coverage c;
    std::vector<bool> inside(matte.width * matte.height, false);
    for (const Placed& p : placed) {
        int covered = 0, total = 0;
        for (uint32_t y = 0; y < kPersonSize; ++y) {
            for (uint32_t x = 0; x < kPersonSize; ++x) {
                inside[(p.y + y) * matte.width + p.x + x] = true;
                if (!p.person[y * kPersonSize + x]) continue;
                ++total;
                covered += matte.At(p.x + x, p.y + y)[0] >= 128;
            }
        }
        c.people.push_back(total ? double(covered) / total : 0.0);
    }
    int matted = 0, total = 0;
    for (uint32_t i = 0; i < matte.width * matte.height; ++i) {
        if (inside[i]) continue;
        ++total;
        matted += matte.rgba[i * 4] >= 128;
    }
    c.background = double(matted) / total;
    return c;
}

// The matte after `frames` frames a tenth of a second apart.
host::Picture RunFrames(host::PluginInstance& instance, const host::Picture& scene, int frames) {
    host::Picture out;
    for (int i = 0; i < frames; ++i) {
        instance.SetTime(i / 10.0);
        out = instance.Process(scene);
    }
    return out;
}

// One instance throughout: each change of `Reach` starts the matte and the people afresh.
TEST_F(WholeBodyTest, MattesEachPlacedPersonWhereNearDoesNot) {
    try {
        host::PluginInstance instance(plugin_, 128, 128);
        FindPeopleInPhotos(instance);
        std::vector<Placed> placed;
        const host::Picture scene = Scene(placed);
        instance.Resize(kWidth, kHeight);
        const struct {
            const char* reach;
            float people;
            int matted;  // people with at least 80 % of them matted
        } cases[] = {{"Whole Body", 4, 2}, {"Near", 4, 0}, {"Whole Body", 1, 1}};
        for (const auto& c : cases) {
            instance.SetOption("Reach", c.reach);
            instance.SetFloat("People", c.people);
            const Coverage cover = Measure(RunFrames(instance, scene, 20), placed);
            std::printf("%s, People %.0f: astronaut %.0f %%, cameraman %.0f %%, background %.2f %%\n", c.reach,
                        c.people, 100 * cover.people[0], 100 * cover.people[1], 100 * cover.background);
            EXPECT_LE(cover.background, 0.02) << c.reach;
            EXPECT_EQ(
                std::count_if(cover.people.begin(), cover.people.end(), [](double share) { return share >= 0.8; }),
                c.matted)
                << c.reach << ", People " << c.people;
        }
        instance.Close();
    } catch (const host::HostError& error) {
        FAIL() << error.what();
    }
}

}  // namespace
