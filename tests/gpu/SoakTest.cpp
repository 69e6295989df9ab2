// A long life in one context: two instances rendering side by side, random parameter changes
// every few frames, resizes, instances given back and made again (the plugin's GL release and
// initialisation), one instance deleted mid-run. Every frame must arrive whole (NX7 FLIR: an
// opaque input gives no transparent output pixel, which is also where a NaN would land in 8
// bits; NX7 Alpha, whose matte makes pixels transparent: every pixel a valid premultiplied
// colour), and at the end the GL objects, the shared target pool and (in runs of 1000 frames
// and more) the resident memory must be back where they were. Runs plugMain linked into this
// process (NX7 Alpha under its factory), so the pool is in reach. NX7 Alpha's instances are each
// taken past the background build of their network first and soak on a photograph of a person,
// so the network, its crops and the people map's read-back run through all of it: a good share
// of its frames must show the person matted.
//
// The suite runs a short version. A long run by hand:
//   NX7_SOAK_FRAMES=10000 nice build/tests/nx7_gpu_tests --gtest_filter='*Soak*'
#include "brand/FontFace.h"
#include "brand/GlyphCache.h"
#include "ffgl/Dispatch.h"
#include "framework/SharedTargetPool.h"
#include "host/EglContext.h"
#include "host/HostError.h"
#include "host/LoadedPlugin.h"
#include "host/PluginInstance.h"
#include "matte/AlphaEffect.h"
#include "tests/gpu/AlphaWarmUp.h"
#include "tests/gpu/LiveGlObjects.h"
#include "tests/gpu/ScopedFactory.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace {

constexpr uint64_t kShortRunFrames = 16;
// Long enough for several parameter changes, a release cycle or two and a model switch with the
// network built; NX7 Alpha's warm-ups (seconds on llvmpipe each) cost more than its frames.
constexpr uint64_t kAlphaShortRunFrames = 40;
// Both figures are taken with no instance alive, after the warm-up and at the end, and may grow
// this much and still count as flat. The heap in use besides the brand caches is the leak's
// measure: it grows by what is never given back, whoever allocated it. Resident memory is measured once the allocator
// has returned its free pages, and also holds what the driver maps for itself (compiled shader code, for one). The
// driver's own caches fill up during the warm-up: a 10,000-frame run ends within a few MiB of its warm-up figures, so a
// leak of one small frame's targets per release cycle passes these margins within a few hundred cycles.
constexpr double kHeapMarginMiB = 8.0;
constexpr double kResidentMarginMiB = 24.0;
// Below this many frames the first uses of sizes, programs and fonts still raise the resident
// memory, so only longer runs hold it to the margin.
constexpr uint64_t kResidentCheckFrames = 1000;
// A long run reports its figures this often, so a run stopped early still tells something.
constexpr uint64_t kReportEvery = 500;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizer's quarantine keeps freed memory resident
#else
constexpr bool kSanitized = false;
#endif

constexpr double kMiB = 1024.0 * 1024.0;

// Resident memory once the allocator has given its free pages back, so that free heap held
// for reuse does not count as growth.
double ResidentMiB() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / kMiB;
}

// What the brand layer's process-wide caches hold by design, and random fonts and texts keep
// adding to: the glyph cache (up to its limit) and the font files read so far.
double BrandCachesMiB() { return double(GlyphCacheAccountedBytes() + FontFileCacheBytes()) / kMiB; }

// Heap handed out and not given back, by this process and the driver alike, besides the brand
// caches: a leak shows here whatever the driver keeps in mappings of its own (compiled shader
// code, for one).
double HeapInUseMiB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / kMiB - BrandCachesMiB();
}

struct Size {
    uint32_t width, height;
};
// Tiny frames: the soak is about what accumulates, not about pixels.
const Size kSizes[] = {{64, 36}, {32, 18}, {48, 48}, {1, 1}, {40, 10}};

// An opaque picture that changes from frame to frame: a bright disc moving over a gradient.
host::Picture MovingFigure(uint32_t width, uint32_t height, uint64_t frame) {
    host::Picture picture(width, height);
    const float cx = float(frame % 97) / 97.0f * float(width);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = picture.At(x, y);
            const float dx = (float(x) - cx) / (0.15f * float(width) + 1.0f);
            const float dy = (float(y) - 0.5f * float(height)) / (0.3f * float(height) + 1.0f);
            const bool figure = dx * dx + dy * dy < 1.0f;
            p[0] = figure ? 235 : uint8_t(30 + 60 * x / width);
            p[1] = figure ? 200 : uint8_t(30 + 40 * y / height);
            p[2] = figure ? 170 : 40;
            p[3] = 255;
        }
    return picture;
}

// The photograph of a person stretched over the frame, sliding sideways and back by up to a
// tenth of the width (the edge column repeated), so that consecutive frames differ.
host::Picture SlidingPerson(const host::Picture& photo, uint32_t width, uint32_t height, uint64_t frame) {
    host::Picture picture(width, height);
    const int64_t phase = int64_t(frame % 20);
    const int64_t shift = int64_t(width) * (phase < 10 ? phase : 20 - phase) / 100;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const int64_t sx = std::clamp<int64_t>(int64_t(x) - shift, 0, int64_t(width) - 1);
            std::copy_n(photo.At(uint32_t(sx * photo.width / width), y * photo.height / height), 4, picture.At(x, y));
        }
    return picture;
}

class SoakDriver {
public:
    explicit SoakDriver(uint64_t seed) : random_(seed) {}

    // A random value that fits the parameter, as a host's controls would send it.
    void ChangeParameter(host::PluginInstance& instance) {
        const host::ParameterTable& table = instance.Parameters();
        const host::ParameterInfo& parameter = table.At(Below(uint32_t(table.Size())));
        if (parameter.type == ffgl::kTypeFile) return;  // no picture files in a soak
        if (parameter.IsString()) {
            std::string text(Below(40), ' ');
            for (char& c : text) c = char(32 + Below(95));
            return instance.SetText(parameter.name, text);
        }
        if (parameter.type == ffgl::kTypeOption)
            return instance.SetOptionPosition(parameter.name, Below(uint32_t(parameter.elements.size())));
        const float unit = float(Below(1001)) / 1000.0f;
        instance.SetFloat(parameter.name, parameter.minimum + unit * (parameter.maximum - parameter.minimum));
    }

    Size AnySize() { return kSizes[Below(uint32_t(std::size(kSizes)))]; }
    uint32_t Below(uint32_t limit) { return uint32_t(random_() % limit); }

private:
    std::mt19937_64 random_;
};

struct Slot {
    std::unique_ptr<host::PluginInstance> instance;
    Size size;
};

int Total(const std::vector<int>& counts) {
    int total = 0;
    for (int count : counts) total += count;
    return total;
}

// Pixels left transparent although the opaque input covers them.
size_t EmptyPixels(const host::Picture& output) {
    size_t empty = 0;
    for (size_t i = 3; i < output.rgba.size(); i += 4) empty += output.rgba[i] == 0;
    return empty;
}

// Pixels whose colour exceeds their alpha: no valid premultiplied colour.
size_t InvalidPixels(const host::Picture& output) {
    size_t invalid = 0;
    for (size_t i = 0; i < output.rgba.size(); i += 4)
        invalid += std::max({output.rgba[i], output.rgba[i + 1], output.rgba[i + 2]}) > output.rgba[i + 3];
    return invalid;
}

struct SoakPlugin {
    const char* name;
    ffgl::PluginFactory factory;  // null: the library's own (NX7 FLIR)
    uint64_t shortRunFrames;
    bool opaque;   // an opaque input gives an opaque output
    bool network;  // NX7 Alpha: each instance warmed up, and the input a person
};

// Where an instance is warmed up before it soaks at its own size.
constexpr uint32_t kWarmUpSize = 64;

class Soak : public testing::TestWithParam<SoakPlugin> {};

TEST_P(Soak, FramesKeepComingAndNothingGrows) {
    const char* framesText = std::getenv("NX7_SOAK_FRAMES");
    const uint64_t frames =
        framesText && *framesText ? std::strtoull(framesText, nullptr, 10) : GetParam().shortRunFrames;
    std::optional<ScopedFactory> factory;
    if (GetParam().factory) factory.emplace(GetParam().factory);
    host::EglContext context;
    host::LoadedPlugin plugin(&ffgl::Dispatch);
    SoakDriver soak(11);
    const auto start = std::chrono::steady_clock::now();
    // One instance made, run and given back first, so that what stays for the library's whole
    // life is in the baseline.
    {
        host::PluginInstance warm(plugin, 64, 36);
        warm.Process(MovingFigure(64, 36, 0));
        warm.Close();
    }
    const std::vector<int> objectsBefore = LiveGlObjects();
    const size_t poolBefore = fx::SharedTargetPool::Instance().EntryCount();
    double residentWarm = 0.0;
    double residentPeak = 0.0;
    double heapWarm = 0.0;
    uint64_t rendered = 0, cycles = 0, resizes = 0, changes = 0, warmUps = 0, showing = 0;
    const host::Picture photo = GetParam().network ? alphatest::PersonPhoto() : host::Picture();

    try {
        Slot slots[2];
        auto make = [&](Slot& slot) {
            slot.size = soak.AnySize();
            if (!GetParam().network) {
                slot.instance = std::make_unique<host::PluginInstance>(plugin, slot.size.width, slot.size.height);
                return;
            }
            slot.instance = std::make_unique<host::PluginInstance>(plugin, kWarmUpSize, kWarmUpSize);
            EXPECT_GT(alphatest::ProcessUntilMatting(*slot.instance, photo), 0);
            slot.instance->Resize(slot.size.width, slot.size.height);
            ++warmUps;
        };
        make(slots[0]);
        make(slots[1]);
        uint64_t nextChange = 0;
        for (uint64_t frame = 0; frame < frames; ++frame) {
            // The first instance is deleted mid-run and comes back a quarter later.
            if (frame == frames / 2) {
                // The count sees the instances' objects, so its match at the end says something.
                EXPECT_GT(Total(LiveGlObjects()), Total(objectsBefore));
                slots[0].instance.reset();
            }
            if (frame == frames * 3 / 4) make(slots[0]);
            if (frame == nextChange) {
                for (Slot& slot : slots) {
                    if (!slot.instance) continue;
                    soak.ChangeParameter(*slot.instance);
                    ++changes;
                }
                nextChange = frame + 2 + soak.Below(5);
            }
            Slot& chosen = slots[soak.Below(2)];
            if (chosen.instance && soak.Below(40) == 0) {
                chosen.size = soak.AnySize();
                chosen.instance->Resize(chosen.size.width, chosen.size.height);
                ++resizes;
            }
            if (chosen.instance && soak.Below(100) == 0) {
                chosen.instance->Close();
                make(chosen);
                ++cycles;
            }
            for (Slot& slot : slots) {
                if (!slot.instance) continue;
                slot.instance->SetTime(double(frame) / 30.0);
                const host::Picture output = slot.instance->Process(
                    GetParam().network ? SlidingPerson(photo, slot.size.width, slot.size.height, frame)
                                       : MovingFigure(slot.size.width, slot.size.height, frame));
                ASSERT_EQ(output.width, slot.size.width);
                ASSERT_EQ(output.height, slot.size.height);
                if (GetParam().opaque) {
                    ASSERT_EQ(EmptyPixels(output), 0u) << "frame " << frame;
                } else {
                    ASSERT_EQ(InvalidPixels(output), 0u) << "frame " << frame;
                }
                if (GetParam().network) showing += alphatest::ShowsSomeone(output);
                ++rendered;
            }
            if (frame == frames / 10) {
                // Measured without instances, as at the end; they come back at once.
                const bool live[2] = {slots[0].instance != nullptr, slots[1].instance != nullptr};
                for (Slot& slot : slots) slot.instance.reset();
                residentWarm = ResidentMiB();
                heapWarm = HeapInUseMiB();
                for (int i = 0; i < 2; ++i) {
                    if (live[i]) make(slots[i]);
                }
            }
            if (frame > 0 && frame % kReportEvery == 0) {
                const double resident = ResidentMiB();
                residentPeak = std::max(residentPeak, resident);
                std::printf(
                    "soak: frame %llu, %.0f s, resident %.1f MiB, heap in use %.1f MiB besides %.1f MiB of brand "
                    "caches, pool entries %zu\n",
                    static_cast<unsigned long long>(frame),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), resident,
                    HeapInUseMiB(), BrandCachesMiB(), fx::SharedTargetPool::Instance().EntryCount());
                std::fflush(stdout);
            }
        }
        for (Slot& slot : slots) slot.instance.reset();
    } catch (const host::HostError& error) {
        FAIL() << error.what();
    }
    const double residentEnd = ResidentMiB();
    const double heapEnd = HeapInUseMiB();
    residentPeak = std::max({residentPeak, residentWarm, residentEnd});
    const std::vector<int> objectsAfter = LiveGlObjects();
    EXPECT_EQ(CountDifference(objectsBefore, objectsAfter), "") << "GL objects left behind";
    EXPECT_EQ(fx::SharedTargetPool::Instance().EntryCount(), poolBefore) << "shared targets still referenced";
    if (!kSanitized && frames >= kResidentCheckFrames) {
        EXPECT_LT(heapEnd - heapWarm, kHeapMarginMiB) << "heap in use grew";
        EXPECT_LT(residentEnd - residentWarm, kResidentMarginMiB) << "resident memory grew";
    }
    if (GetParam().network) {
        // Random settings (a model switch builds anew, a high threshold mattes nobody) and the
        // smallest sizes show nobody now and then: measured 50 of the short run's 70 frames, 0.68
        // of the frames over 300 host frames and 0.59 over 1000.
        EXPECT_GT(double(showing), double(rendered) / 3.0) << "frames showing someone matted, of " << rendered;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "soak: %llu frames rendered (%llu host frames, %llu showing someone, %llu warm-ups), %llu parameter changes, "
        "%llu resizes, %llu release cycles in %.1f s; resident %.1f MiB after warm-up, %.1f MiB peak, "
        "%.1f MiB at the end; heap in use %.1f MiB after warm-up, %.1f MiB at the end besides %.1f MiB of "
        "brand caches; GL objects %d before, %d after\n",
        static_cast<unsigned long long>(rendered), static_cast<unsigned long long>(frames),
        static_cast<unsigned long long>(showing), static_cast<unsigned long long>(warmUps),
        static_cast<unsigned long long>(changes), static_cast<unsigned long long>(resizes),
        static_cast<unsigned long long>(cycles), seconds, residentWarm, residentPeak, residentEnd, heapWarm, heapEnd,
        BrandCachesMiB(), Total(objectsBefore), Total(objectsAfter));
}

INSTANTIATE_TEST_SUITE_P(Plugins, Soak,
                         testing::Values(SoakPlugin{"Flir", nullptr, kShortRunFrames, true, false},
                                         SoakPlugin{"Alpha", &matte::CreateAlphaEffect, kAlphaShortRunFrames, false,
                                                    true}),
                         [](const testing::TestParamInfo<SoakPlugin>& plugin) { return plugin.param.name; });

}  // namespace
