// The built NX7 Alpha library driven as a host drives it (every call checked to leave the GL
// state as it found it): the person matte on a real photograph in each output choice, against
// the person's outline drawn by hand and from a padded host texture, the network's update
// interval and the smoothing between its runs, unsound input and settings, and instances
// sharing a context or made again. The network costs a few seconds per instance on llvmpipe, so each test
// makes as few instances as it can.
#include "host/EglContext.h"
#include "host/Gl.h"
#include "host/HostError.h"
#include "host/LoadedPlugin.h"
#include "host/PluginInstance.h"
#include "tests/gpu/AlphaWarmUp.h"

#include "NetworkPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace {

// Mean alpha over a box given in fractions of the picture (rows from the top).
double MeanAlpha(const host::Picture& p, double x0, double y0, double x1, double y1) {
    double sum = 0.0;
    int count = 0;
    for (uint32_t y = uint32_t(y0 * p.height); y < uint32_t(y1 * p.height); ++y) {
        for (uint32_t x = uint32_t(x0 * p.width); x < uint32_t(x1 * p.width); ++x) {
            sum += p.At(x, y)[3];
            ++count;
        }
    }
    return count ? sum / count : -1.0;
}

// The largest difference of any channel of any pixel between two pictures of one size.
int LargestDifference(const host::Picture& a, const host::Picture& b) {
    int largest = a.rgba.size() == b.rgba.size() ? 0 : 256;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        largest = std::max(largest, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return largest;
}

// Pixels whose colour exceeds their alpha: not a valid premultiplied colour.
int InvalidPremultiplied(const host::Picture& p) {
    int invalid = 0;
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        invalid += p.rgba[i] > p.rgba[i + 3] || p.rgba[i + 1] > p.rgba[i + 3] || p.rgba[i + 2] > p.rgba[i + 3];
    }
    return invalid;
}

// Frames of the photograph until the network, built in the background of the first frames
// (again after a switch of model), shows a matte by `matted`: the first matted frame.
template <class Matted>
host::Picture ProcessUntil(host::PluginInstance& instance, const host::Picture& photo, Matted matted) {
    constexpr int kMaxFrames = 400;
    host::Picture out;
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        out = instance.Process(photo);
        if (matted(out)) return out;
    }
    ADD_FAILURE() << "no matte after " << kMaxFrames << " frames";
    return out;
}

// Until the astronaut's face is matted, in any output.
host::Picture ProcessUntilMatted(host::PluginInstance& instance, const host::Picture& photo) {
    return ProcessUntil(instance, photo,
                        [](const host::Picture& out) { return MeanAlpha(out, 0.35, 0.15, 0.5, 0.3) > 0.0; });
}

class AlphaPlugin : public testing::Test {
protected:
    host::EglContext context_;
    host::LoadedPlugin plugin_{NX7_ALPHA_PLUGIN_PATH};
};

// The astronaut's face and suit are the person, the black studio wall around her head is not.
TEST_F(AlphaPlugin, PersonMatteOnAPhotographInEveryOutputChoice) {
    const host::Picture photo = alphatest::PersonPhoto();
    try {
        host::PluginInstance instance(plugin_, 128, 128);  // the photo is 512 x 512: scaled down
        ProcessUntilMatted(instance, photo);
        const host::Picture out = instance.Process(photo);
        EXPECT_GT(MeanAlpha(out, 0.35, 0.15, 0.5, 0.3), 240.0) << "face";
        EXPECT_GT(MeanAlpha(out, 0.1, 0.7, 0.4, 0.9), 240.0) << "suit";
        EXPECT_LT(MeanAlpha(out, 0.0, 0.0, 0.15, 0.15), 15.0) << "wall, top left";
        EXPECT_LT(MeanAlpha(out, 0.75, 0.0, 1.0, 0.2), 15.0) << "wall, top right";
        EXPECT_EQ(InvalidPremultiplied(out), 0);

        instance.SetOption("Output", "Show Matte");
        const host::Picture matte = instance.Process(photo);
        EXPECT_EQ(MeanAlpha(matte, 0, 0, 1, 1), 255.0);
        for (uint32_t y = 0; y < 128; y += 8) {
            for (uint32_t x = 0; x < 128; x += 8) {
                const uint8_t* m = matte.At(x, y);
                EXPECT_EQ(m[0], m[1]);
                EXPECT_EQ(m[0], m[2]);
                EXPECT_NEAR(m[0], out.At(x, y)[3], 1) << x << ", " << y;  // the same matte
            }
        }

        instance.SetOption("Output", "Cut Out Over Black");
        const host::Picture cut = instance.Process(photo);
        EXPECT_EQ(MeanAlpha(cut, 0, 0, 1, 1), 255.0);
        for (uint32_t y = 0; y < 128; y += 8) {
            for (uint32_t x = 0; x < 128; x += 8) {
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(cut.At(x, y)[c], out.At(x, y)[c], 1) << x << ", " << y;
            }
        }
        instance.Close();
    } catch (const host::HostError& error) {
        FAIL() << error.what();
    }
}

// The matte of each model on each photograph against the person's outline drawn by hand: the
// output at the mask's own size, each pixel a mask cell. Without smoothing, so each picture's
// matte is its own. The least intersections over union are those measured less 0.03. Then the
// photograph in a host texture larger than itself (as hosts allocate power-of-two or pooled
// textures), its unused texels a colour of their own: the same matte.
TEST_F(AlphaPlugin, PersonMatteMatchesTheHandMadeMaskWithEitherModelAndAnyTexture) {
    struct Case {
        const char* model;
        const char* picture;
        double leastIoU;
    };
    const Case cases[] = {
        {"General", "astronaut.png", 0.92},    // measured 0.957
        {"General", "camera.png", 0.90},       // 0.932
        {"Landscape", "astronaut.png", 0.88},  // 0.916
        {"Landscape", "camera.png", 0.86},     // 0.895
    };
    try {
        std::string error;
        host::PluginInstance instance(plugin_, 64, 64);
        // The whole picture's pass, as the model's own runtime takes it.
        instance.SetOption("Reach", "Near");
        instance.SetFloat("Smoothing", 0.0f);
        instance.SetOption("Output", "Show Matte");
        for (const Case& c : cases) {
            const nettest::PersonMask mask = nettest::ReadPersonMask(c.picture, error);
            ASSERT_GT(mask.height, 0) << error;
            instance.SetOption("Model", c.model);
            const host::Picture photo = alphatest::TestPhoto(c.picture);
            alphatest::ProcessUntilMatting(instance, photo);
            const host::Picture matte = instance.Process(photo);
            const double iou = nettest::MaskIoU(mask, [&](float u, float v) {
                return matte.At(uint32_t(u * matte.width), uint32_t(v * matte.height))[0] >= 128;
            });
            std::printf("%s on %s: mask IoU %.3f\n", c.model, c.picture, iou);
            EXPECT_GE(iou, c.leastIoU) << c.model << " on " << c.picture;
            // 512 x 512 in 1024 x 640: half the width, four fifths of the height.
            const host::Picture padded = instance.Process({host::FrameInput{&photo, 1024, 640}});
            EXPECT_LE(LargestDifference(padded, matte), 1) << c.model << " on " << c.picture << " padded";
        }
        instance.Close();
    } catch (const host::HostError& error) {
        FAIL() << error.what();
    }
}

// Update_Interval 3 runs the network on frames 0, 3, 6 ...: with neither smoothing nor edge
// refinement the shown matte is the last run's alone, so it keeps the first photograph's
// outline while the second one is already the input, takes the second's on frame 3, and keeps
// that while the first one is back, until frame 6. Between runs the smoothing's step spans
// every frame since the last run: at 60 frames a second and Update_Interval 3, the matte moves
// as far as in one step of 3/60 s at interval 1.
TEST_F(AlphaPlugin, UpdateIntervalRunsTheNetworkEveryThirdFrameAndSmoothsOverTheFramesBetween) {
    const host::Picture first = alphatest::PersonPhoto(), second = alphatest::TestPhoto("camera.png");
    try {
        host::PluginInstance instance(plugin_, 64, 64);
        // The whole picture's pass alone: under "Whole Body" the crops would also change the
        // matte from run to run as they settle on the people.
        instance.SetOption("Reach", "Near");
        instance.SetFloat("Smoothing", 0.0f);
        instance.SetFloat("Edge_Refine", 0.0f);
        instance.SetOption("Output", "Show Matte");
        // The network built and run on every frame, then at interval 3 two frames without a
        // run, so that the first frame below is a run's.
        alphatest::ProcessUntilMatting(instance, first);
        instance.SetFloat("Update_Interval", 3.0f);
        instance.Process(first);
        instance.Process(first);
        std::vector<host::Picture> shown;
        for (const host::Picture* input : {&first, &second, &second, &second, &first, &first, &first})
            shown.push_back(instance.Process(*input));
        EXPECT_EQ(shown[1].rgba, shown[0].rgba) << "frame 1 runs no network";
        EXPECT_EQ(shown[2].rgba, shown[0].rgba) << "frame 2 runs no network";
        EXPECT_GT(LargestDifference(shown[3], shown[0]), 200) << "frame 3 runs it on the second photograph";
        EXPECT_EQ(shown[4].rgba, shown[3].rgba) << "frame 4 runs no network";
        EXPECT_EQ(shown[5].rgba, shown[3].rgba) << "frame 5 runs no network";
        EXPECT_EQ(shown[6].rgba, shown[0].rgba) << "frame 6 runs it on the first photograph again";

        double time = 0.0;
        // From the first photograph's own matte, unsmoothed, towards the second's: the matte
        // after `frames` frames of the second photograph, `seconds` apart.
        const auto towardsSecond = [&](int interval, int frames, double seconds) {
            instance.SetFloat("Smoothing", 0.0f);
            instance.SetFloat("Update_Interval", 1.0f);
            instance.SetTime(time += 1.0);
            instance.Process(first);
            instance.SetFloat("Smoothing", 0.8f);
            instance.SetFloat("Update_Interval", float(interval));
            host::Picture matte;
            for (int frame = 0; frame < frames; ++frame) {
                instance.SetTime(time += seconds);
                matte = instance.Process(second);
            }
            return matte;
        };
        const host::Picture everyThird = towardsSecond(3, 3, 1.0 / 60.0);
        const host::Picture oneLongStep = towardsSecond(1, 1, 3.0 / 60.0);
        const host::Picture oneShortStep = towardsSecond(1, 1, 1.0 / 60.0);
        EXPECT_LE(LargestDifference(everyThird, oneLongStep), 1);
        EXPECT_GT(LargestDifference(oneShortStep, oneLongStep), 20) << "the step's length shows in the matte";
        EXPECT_GT(LargestDifference(oneLongStep, shown[3]), 5) << "smoothed, not the second photograph's own";
        instance.Close();
    } catch (const host::HostError& error) {
        FAIL() << error.what();
    }
}

// Transparent, single-pixel, extremely wide and huge inputs and settings that are not numbers:
// every frame arrives, and the output stays a valid premultiplied picture.
TEST_F(AlphaPlugin, UnsoundInputAndSettingsDegradeTheOutputOnly) {
    try {
        host::PluginInstance instance(plugin_, 48, 32);
        const host::Picture transparent(48, 32);
        const host::Picture clear = instance.Process(transparent);
        EXPECT_EQ(MeanAlpha(clear, 0, 0, 1, 1), 0.0) << "nothing shows through a transparent input";

        host::Picture dot(1, 1);
        dot.rgba = {200, 100, 50, 255};
        EXPECT_EQ(InvalidPremultiplied(instance.Process(dot)), 0);
        host::Picture wide(8192, 16);
        for (size_t i = 0; i < wide.rgba.size(); i += 4) wide.rgba[i] = wide.rgba[i + 3] = 255;
        EXPECT_EQ(InvalidPremultiplied(instance.Process(wide)), 0);
        instance.Resize(8192, 16);
        EXPECT_EQ(instance.Process(wide).width, 8192u);
        // A picture larger than any texture this context takes: the host cannot even hand it
        // over, but the plugin gets the frame of a texture at the limit.
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        host::Picture tall(4, uint32_t(maxSize));
        EXPECT_EQ(InvalidPremultiplied(instance.Process(tall)), 0);
        instance.Resize(48, 32);

        // Without smoothing the matte is the photo's own at once, so the history the odd frames
        // left does not matter; with the defaults' smoothing it then stays as it is. That takes
        // "Near": "Whole Body" keeps easing its crops frame by frame (an unsound `Reach` is
        // the settings' unit test's).
        const host::Picture photo = alphatest::PersonPhoto();
        instance.SetOption("Reach", "Near");
        instance.SetFloat("Smoothing", 0.0f);
        ProcessUntilMatted(instance, photo);
        const host::Picture sound = instance.Process(photo);
        const host::ParameterTable& table = instance.Parameters();
        for (size_t i = 0; i < table.Size(); ++i)
            if (table.At(i).name != "Reach")
                instance.SetFloat(table.At(i).name, std::numeric_limits<float>::quiet_NaN());
        const host::Picture unsound = instance.Process(photo);
        // Settings that are no numbers count as the defaults.
        EXPECT_EQ(unsound.rgba, sound.rgba);
        instance.Close();
    } catch (const host::HostError& error) {
        FAIL() << error.what();
    }
}

// Two instances in one context each hold their own network; one given back and made again
// (GL release and initialisation) draws the same frames as before.
TEST_F(AlphaPlugin, InstancesShareAContextAndSurviveReinitialisation) {
    const host::Picture photo = alphatest::PersonPhoto();
    try {
        host::PluginInstance first(plugin_, 64, 64);
        auto second = std::make_unique<host::PluginInstance>(plugin_, 64, 64);
        second->SetOption("Model", "Landscape");
        const host::Picture a = ProcessUntilMatted(first, photo);
        const host::Picture b = ProcessUntilMatted(*second, photo);
        EXPECT_EQ(first.Process(photo).rgba, a.rgba);
        second->Close();
        second = std::make_unique<host::PluginInstance>(plugin_, 64, 64);
        EXPECT_EQ(ProcessUntilMatted(*second, photo).rgba, a.rgba) << "a new instance with the defaults";
        // Both models find the astronaut, each with its own matte.
        EXPECT_GT(MeanAlpha(b, 0.35, 0.15, 0.5, 0.3), 240.0);
        EXPECT_NE(a.rgba, b.rgba);
        second->Close();
        first.Close();
    } catch (const host::HostError& error) {
        FAIL() << error.what();
    }
}

// The network's programs are built and drawn once per context: a switch of model, and a second
// instance beside a warmed one, matte at once instead of pacing the first draws again (about 35
// frames with nobody matted).
TEST_F(AlphaPlugin, ASwitchOfModelAndASecondInstanceMatteAtOnce) {
    const host::Picture photo = alphatest::PersonPhoto();
    // A switch: the frame that starts and builds the network, then the one it runs in. A new
    // instance leaves its first frame (the one a host waits on) to its set-up.
    constexpr int kAtOnce = 2;
    try {
        host::PluginInstance first(plugin_, 64, 64);
        ASSERT_GT(alphatest::ProcessUntilMatting(first, photo), kAtOnce) << "a first build is paced";
        first.SetOption("Model", "Landscape");
        EXPECT_LE(alphatest::ProcessUntilMatting(first, photo), kAtOnce) << "after a switch of model";
        first.SetOption("Model", "General");
        EXPECT_LE(alphatest::ProcessUntilMatting(first, photo), kAtOnce) << "after switching back";
        host::PluginInstance second(plugin_, 64, 64);
        EXPECT_LE(alphatest::ProcessUntilMatting(second, photo), kAtOnce + 1) << "a second instance";
        second.Close();
        first.Close();
    } catch (const host::HostError& error) {
        FAIL() << error.what();
    }
}

}  // namespace
