// The host protocol under random calls: every function code and unknown ones, live, stale and
// foreign instance handles, null and misaligned structures, indices out of range, texts of any
// length and bytes, NaN and huge numbers, frames of many sizes from 1 x 1 to 8192 x 16, all
// against the built library. After each call no GL error may be pending, after each GL call
// the GL state must be as before, and at the end no GL object may be left behind. Run in the
// sanitizer build it also shows that no call reads or writes out of bounds. NX7 Alpha's run
// starts with two instances past the background build of their network (one per `Reach`), a
// photograph of a person among the inputs and frames more often: the network, its crops and the
// people map's read-back run under the random calls, and frames must show the person matted.
//
// The suite runs a short sequence. A long run by hand:
//   NX7_FUZZ_CALLS=1000000 NX7_FUZZ_SEED=7 build-sanitize/tests/nx7_gpu_tests --gtest_filter='HostFuzz*'
#include "ffgl/Abi.h"
#include "host/EglContext.h"
#include "host/GlStateSnapshot.h"
#include "host/HostTexture.h"
#include "host/LoadedPlugin.h"
#include "host/OutputFramebuffer.h"
#include "tests/gpu/AlphaWarmUp.h"
#include "tests/gpu/LiveGlObjects.h"

#include "host/Gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kShortRunCalls = 1000;
constexpr uint32_t kHighestCode = 52;
constexpr size_t kMaxLiveInstances = 3;
constexpr size_t kRecentCalls = 24;
// A long run reports its progress this often, so a run stopped early still tells something.
constexpr uint64_t kReportEvery = 20000;

uint64_t EnvironmentNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

struct FrameSize {
    uint32_t width, height;
};

// The frames the harness offers as inputs and outputs; the plugin's viewport is chosen apart.
const FrameSize kFrameSizes[] = {{1, 1}, {8192, 16}, {16, 8192}, {3, 5}, {64, 36}, {200, 120}};

// Storage for structures handed to the plugin: slots 16-byte aligned plus an offset of 0 to 7,
// so some structures arrive misaligned. Slot 0 holds the call's structure, the others what it
// points to (a frame's pointer array and texture records).
class Arena {
public:
    static constexpr size_t kSlots = 3;
    static constexpr size_t kSlotBytes = 160;

    template <typename T>
    T* Place(const T& value, size_t offset) {
        return Place(&value, 1, 0, offset);
    }
    template <typename T>
    T* Place(const T* values, size_t count, size_t slot, size_t offset) {
        unsigned char* at = bytes_ + slot * kSlotBytes + offset;
        if (count) std::memcpy(at, values, count * sizeof(T));
        return reinterpret_cast<T*>(at);
    }

private:
    alignas(16) unsigned char bytes_[kSlots * kSlotBytes] = {};
};

class ProtocolFuzzer {
public:
    // With a `person`, half the frames have that photograph as their input, frames come once in
    // `frameOdds` calls and the frames that show someone matted are counted.
    ProtocolFuzzer(const host::LoadedPlugin& plugin, uint64_t seed, uint32_t frameOdds = 100,
                   const host::Picture* person = nullptr)
        : plugin_(plugin), random_(seed), frameOdds_(frameOdds) {
        for (size_t i = 0; i < plugin.Parameters().Size(); ++i)
            if (plugin.Parameters().At(i).IsString()) textIndices_.push_back(plugin.Parameters().At(i).index);
        for (const FrameSize& size : kFrameSizes) {
            outputs_.push_back(std::make_unique<host::OutputFramebuffer>(size.width, size.height));
            inputs_.push_back(std::make_unique<host::HostTexture>(size.width, size.height));
            host::Picture picture(size.width, size.height);
            for (uint8_t& byte : picture.rgba) byte = uint8_t(random_());
            inputs_.back()->Upload(picture);
        }
        if (person) {
            person_ = std::make_unique<host::HostTexture>(person->width, person->height);
            person_->Upload(*person);
        }
    }

    ~ProtocolFuzzer() {
        for (void* instance : live_) plugin_.Entry().CallValue(ffgl::kDeinstantiateGL, 0, instance);
    }

    // Makes one random call; returns an empty text or what went wrong.
    std::string Step() {
        const uint32_t code = PickCode();
        void* handle = PickHandle(code);
        const bool glCall = code == ffgl::kProcessOpenGL || code == ffgl::kInstantiateGL ||
                            code == ffgl::kDeinstantiateGL || code == ffgl::kResize;
        description_ = "code " + std::to_string(code) + " handle " + HandleName(handle);
        const ffgl::Mixed input = MakeInput(code);
        Remember();

        std::unique_ptr<host::GlStateSnapshot> before;
        if (glCall) before = std::make_unique<host::GlStateSnapshot>(host::GlStateSnapshot::Capture());
        const ffgl::Mixed result = plugin_.Entry().Call(code, input, handle);
        Account(code, handle, result);

        const GLenum error = glGetError();
        while (glGetError() != GL_NO_ERROR) {
        }
        if (error != GL_NO_ERROR) return "GL error " + std::to_string(error) + " after " + description_;
        if (before) {
            const std::string changed = before->Differences(host::GlStateSnapshot::Capture(), true);
            if (!changed.empty()) return "GL state changed by " + description_ + ":\n" + changed;
        }
        return {};
    }

    // A new live instance at 64 x 64 with option `reach` of `Reach`, given frames of the person
    // until its network is built and mattes them; false when it never does.
    bool AddWarmInstance(const std::string& reach) {
        ffgl::Viewport viewport{0, 0, 64, 64};
        const ffgl::Mixed made = plugin_.Entry().CallPointer(ffgl::kInstantiateGL, &viewport);
        if (made.u32 == ffgl::kFail) return false;
        live_.push_back(made.ptr);
        ++instantiated;
        const host::ParameterInfo& parameter = plugin_.Parameters().Get("Reach");
        for (const host::OptionElement& element : parameter.elements) {
            if (element.label != reach) continue;
            ffgl::SetParameterStruct set{parameter.index, ffgl::MixedFromFloat(element.value)};
            if (plugin_.Entry().CallPointer(ffgl::kSetParameter, &set, made.ptr).u32 == ffgl::kFail) return false;
        }
        host::OutputFramebuffer output(64, 64);
        ffgl::TextureRecord record = person_->Record();
        ffgl::TextureRecord* records[] = {&record};
        for (int frame = 0; frame < alphatest::kMaxWarmUpFrames; ++frame) {
            output.BindAndClear();
            ffgl::ProcessOpenGLStruct gl{1, records, output.Handle()};
            plugin_.Entry().CallPointer(ffgl::kProcessOpenGL, &gl, made.ptr);
            if (alphatest::ShowsSomeone(output.Read())) return true;
        }
        return false;
    }

    // Gives back every live instance; what remains is the harness's own objects.
    void DeinstantiateAll() {
        for (void* instance : live_) plugin_.Entry().CallValue(ffgl::kDeinstantiateGL, 0, instance);
        live_.clear();
    }

    std::string RecentCalls() const {
        std::string text;
        for (const std::string& call : recent_) text += "  " + call + "\n";
        return text;
    }

    uint64_t processed = 0;
    uint64_t instantiated = 0;
    uint64_t showing = 0;  // frames that showed someone matted, when counted

private:
    uint32_t Below(uint32_t limit) { return uint32_t(random_() % limit); }
    bool OneIn(uint32_t n) { return Below(n) == 0; }

    uint32_t PickCode() {
        // Frames cost far more than questions, and a new instance (its programs compiled) far
        // more than a frame: they come once in a hundred (unless told otherwise) and about once
        // in a thousand calls.
        if (OneIn(frameOdds_)) return ffgl::kProcessOpenGL;
        if (OneIn(live_.empty() ? 50 : 1000)) return ffgl::kInstantiateGL;
        if (OneIn(1000)) return ffgl::kDeinstantiateGL;
        if (OneIn(20)) return uint32_t(random_());  // unknown codes, most of them huge
        for (;;) {
            const uint32_t code = Below(kHighestCode + 2);
            if (code < ffgl::kProcessOpenGL || code > ffgl::kDeinstantiateGL) return code;
        }
    }

    void* PickHandle(uint32_t code) {
        const uint32_t pick = Below(10);
        if (!live_.empty() && (pick < 6 || code == ffgl::kProcessOpenGL)) return live_[Below(uint32_t(live_.size()))];
        if (pick < 8 || (stale_.empty() && pick < 9)) return nullptr;
        if (pick == 8) return stale_[Below(uint32_t(stale_.size()))];
        return foreign_ + Below(8);  // not an instance at all, at any alignment
    }

    std::string HandleName(void* handle) const {
        if (!handle) return "null";
        if (std::find(live_.begin(), live_.end(), handle) != live_.end()) return "live";
        if (std::find(stale_.begin(), stale_.end(), handle) != stale_.end()) return "stale";
        return "foreign";
    }

    bool IsText(uint32_t index) const {
        return std::find(textIndices_.begin(), textIndices_.end(), index) != textIndices_.end();
    }

    size_t Offset() { return OneIn(3) ? 1 + Below(7) : 0; }

    uint32_t Index() {
        switch (Below(4)) {
            case 0:
                return Below(40);
            case 1:
                return 0xFFFFFFFFu - Below(3);
            case 2:
                return uint32_t(random_());
            default:
                return Below(uint32_t(plugin_.Parameters().Size()));
        }
    }

    float Number() {
        switch (Below(8)) {
            case 0:
                return std::numeric_limits<float>::quiet_NaN();
            case 1:
                return OneIn(2) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            case 2:
                return OneIn(2) ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
            case 3:
                return std::numeric_limits<float>::denorm_min();
            case 4: {
                const uint32_t bits = uint32_t(random_());
                float value;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
            default:
                return float(Below(2001)) / 1000.0f - 0.5f;
        }
    }

    double Time() {
        switch (Below(5)) {
            case 0:
                return std::numeric_limits<double>::quiet_NaN();
            case 1:
                return OneIn(2) ? std::numeric_limits<double>::infinity() : -1e300;
            case 2:
                return 1e18 * (OneIn(2) ? 1 : -1);
            default:
                return double(Below(100000)) / 30.0;
        }
    }

    // Texts of any length (up to beyond 64 KiB) and any bytes but the terminator.
    // Each of the call's texts has a slot of its own, so the second does not overwrite the first.
    const char* Text(size_t slot = 0) {
        if (OneIn(8)) return nullptr;
        std::string& text = texts_[slot];
        const uint32_t lengths[] = {0, 1, 15, 16, 17, 255, 256, 4096, 70000};
        text.assign(OneIn(3) ? Below(300) : lengths[Below(uint32_t(std::size(lengths)))], 'x');
        const uint32_t kind = Below(3);
        for (char& c : text) {
            if (kind == 0) c = char(1 + Below(255));                                 // any bytes, broken UTF-8 too
            if (kind == 1) c = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\xA5 A"[Below(11)];  // UTF-8 pieces
            if (kind == 2) c = char(32 + Below(95));
        }
        return text.c_str();
    }

    ffgl::Viewport AnyViewport() {
        const FrameSize odd[] = {
            {0, 0}, {0, 7}, {1, 1}, {8192, 16}, {16, 8192}, {65536, 2}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
        ffgl::Viewport viewport{0, 0, 1 + Below(300), 1 + Below(200)};
        if (OneIn(3)) {
            const FrameSize size = odd[Below(uint32_t(std::size(odd)))];
            viewport.width = size.width;
            viewport.height = size.height;
        }
        if (OneIn(5)) {
            viewport.x = OneIn(2) ? Below(64) : uint32_t(random_());
            viewport.y = OneIn(2) ? Below(64) : uint32_t(random_());
        }
        return viewport;
    }

    const void* Process() {
        const uint32_t count = OneIn(6) ? Below(4) : 1;
        records_.clear();
        for (uint32_t i = 0; i < count; ++i) {
            ffgl::TextureRecord record =
                (person_ && OneIn(2) ? *person_ : *inputs_[Below(uint32_t(inputs_.size()))]).Record();
            if (OneIn(20)) record.handle = 0;  // a host without a picture this frame
            if (OneIn(10)) {                   // content smaller than the texture, or claimed larger
                record.width = Below(record.hardwareWidth + 2);
                record.height = Below(record.hardwareHeight + 2);
            }
            records_.push_back(record);
        }
        ffgl::TextureRecord* placed = arena_.Place(records_.data(), records_.size(), 1, Offset());
        pointers_.clear();
        for (size_t i = 0; i < records_.size(); ++i) pointers_.push_back(OneIn(30) ? nullptr : placed + i);
        ffgl::TextureRecord** array = arena_.Place(pointers_.data(), pointers_.size(), 2, Offset());
        // As a host does, the output is bound before the call and named in it.
        host::OutputFramebuffer& output = *outputs_[Below(uint32_t(outputs_.size()))];
        output.BindAndClear();
        lastOutput_ = &output;
        ffgl::ProcessOpenGLStruct frame{count, count && OneIn(30) ? nullptr : array, output.Handle()};
        ++processed;
        return arena_.Place(frame, Offset());
    }

    ffgl::Mixed MakeInput(uint32_t code) {
        if (OneIn(25)) return ffgl::MixedFromPtr(nullptr);
        const size_t offset = Offset();
        switch (code) {
            case ffgl::kProcessOpenGL:
                return ffgl::MixedFromPtr(Process());
            case ffgl::kInstantiateGL:
            case ffgl::kResize: {
                const ffgl::Viewport viewport = AnyViewport();
                description_ += " viewport " + std::to_string(viewport.width) + "x" + std::to_string(viewport.height);
                return ffgl::MixedFromPtr(arena_.Place(viewport, offset));
            }
            case ffgl::kSetParameter: {
                // A text parameter takes a pointer and the others a number; the union cannot tell
                // them apart, so sending a number as text is a host fault no plugin can catch.
                ffgl::SetParameterStruct set{Index(), ffgl::MixedFromFloat(Number())};
                if (!textIndices_.empty() && OneIn(2)) set.index = textIndices_[Below(uint32_t(textIndices_.size()))];
                if (IsText(set.index)) set.value = ffgl::MixedFromPtr(Text());
                return ffgl::MixedFromPtr(arena_.Place(set, offset));
            }
            case ffgl::kSetElementValue: {
                ffgl::SetElementValueStruct set{Index(), Index(), ffgl::MixedFromFloat(Number())};
                return ffgl::MixedFromPtr(arena_.Place(set, offset));
            }
            case ffgl::kGetElementName:
            case ffgl::kGetElementValue:
            case ffgl::kGetFileExtension:
            case ffgl::kGetSeparatorElementIndex: {
                ffgl::IndexPair pair{Index(), OneIn(2) ? Below(8) : Index()};
                return ffgl::MixedFromPtr(arena_.Place(pair, offset));
            }
            case ffgl::kGetRange:
                return ffgl::MixedFromPtr(arena_.Place(ffgl::RangeQuery{Index(), 0.0f, 0.0f}, offset));
            case ffgl::kGetParameterGroup:
            case ffgl::kGetParameterDisplayName: {
                const uint32_t capacity = Below(uint32_t(sizeof hostBuffer_) + 1);
                ffgl::GetStringStruct query{Index(), {OneIn(10) ? nullptr : hostBuffer_, capacity}};
                return ffgl::MixedFromPtr(arena_.Place(query, offset));
            }
            case ffgl::kGetThumbnail: {
                ffgl::Thumbnail thumbnail{Below(64), Below(64), OneIn(2) ? nullptr : thumbnailPixels_};
                return ffgl::MixedFromPtr(arena_.Place(thumbnail, offset));
            }
            case ffgl::kSetTime:
                return ffgl::MixedFromPtr(arena_.Place(Time(), offset));
            case ffgl::kSetBeatInfo:
                return ffgl::MixedFromPtr(arena_.Place(ffgl::BeatInfo{Number(), Number()}, offset));
            case ffgl::kSetHostInfo: {
                return ffgl::MixedFromPtr(arena_.Place(ffgl::HostInfo{Text(0), Text(1)}, offset));
            }
            case ffgl::kGetParameterEvents: {
                const uint32_t count = Below(uint32_t(std::size(events_)) + 1);
                ffgl::ParamEventsQuery query{count, OneIn(5) ? nullptr : events_};
                if (!query.events) query.count = OneIn(2) ? 0 : count;
                return ffgl::MixedFromPtr(arena_.Place(query, offset));
            }
            default:
                return ffgl::MixedFromU32(Index());
        }
    }

    void Account(uint32_t code, void* handle, ffgl::Mixed result) {
        const bool failed = result.u32 == ffgl::kFail;
        if (code == ffgl::kInstantiateGL && !failed) {
            live_.push_back(result.ptr);
            stale_.erase(std::remove(stale_.begin(), stale_.end(), result.ptr), stale_.end());
            ++instantiated;
            // A bounded number of instances keeps memory and frame time bounded.
            if (live_.size() > kMaxLiveInstances) Deinstantiate(live_.front());
        }
        if (code == ffgl::kDeinstantiateGL && !failed) Forget(handle);
        // A frame's output is cleared first: colour in it is a matte the plugin drew.
        if (code == ffgl::kProcessOpenGL && !failed && person_ && lastOutput_)
            showing += alphatest::ShowsSomeone(lastOutput_->Read());
        lastOutput_ = nullptr;
    }

    void Deinstantiate(void* instance) {
        plugin_.Entry().CallValue(ffgl::kDeinstantiateGL, 0, instance);
        Forget(instance);
    }

    void Forget(void* instance) {
        live_.erase(std::remove(live_.begin(), live_.end(), instance), live_.end());
        stale_.push_back(instance);
        if (stale_.size() > 16) stale_.erase(stale_.begin());
    }

    void Remember() {
        recent_.push_back(description_);
        if (recent_.size() > kRecentCalls) recent_.pop_front();
    }

    const host::LoadedPlugin& plugin_;
    std::mt19937_64 random_;
    uint32_t frameOdds_;
    std::unique_ptr<host::HostTexture> person_;
    host::OutputFramebuffer* lastOutput_ = nullptr;  // of the frame call being made
    std::vector<std::unique_ptr<host::OutputFramebuffer>> outputs_;
    std::vector<std::unique_ptr<host::HostTexture>> inputs_;
    std::vector<uint32_t> textIndices_;
    std::vector<void*> live_;
    std::vector<void*> stale_;
    unsigned char foreign_[16] = {};
    Arena arena_;
    std::string texts_[2];
    char hostBuffer_[96] = {};
    uint32_t thumbnailPixels_[64 * 64] = {};
    ffgl::ParamEvent events_[8] = {};
    std::vector<ffgl::TextureRecord> records_;
    std::vector<ffgl::TextureRecord*> pointers_;
    std::string description_;
    std::deque<std::string> recent_;
};

struct Library {
    const char* name;
    const char* path;
    uint64_t shortRunCalls;
    bool network;  // NX7 Alpha: warm instances, a person among the inputs, frames once in 10 calls
};

class HostFuzz : public testing::TestWithParam<Library> {};

TEST_P(HostFuzz, RandomCallSequencesLeaveNoErrorStateOrObjects) {
    const uint64_t calls = EnvironmentNumber("NX7_FUZZ_CALLS", GetParam().shortRunCalls);
    const uint64_t seed = EnvironmentNumber("NX7_FUZZ_SEED", 1);
    host::EglContext context;
    auto plugin = std::make_unique<host::LoadedPlugin>(GetParam().path);
    const auto start = std::chrono::steady_clock::now();
    std::vector<int> before;
    uint64_t processed = 0, instantiated = 0, showing = 0;
    const host::Picture person = GetParam().network ? alphatest::PersonPhoto() : host::Picture();
    {
        ProtocolFuzzer fuzzer(*plugin, seed, GetParam().network ? 10 : 100, GetParam().network ? &person : nullptr);
        // One instance made and given back first, so that what the library keeps for its whole
        // life (the GL loader, shared programs) is counted in the baseline.
        ffgl::Viewport viewport{0, 0, 64, 36};
        void* warm = plugin->Entry().CallPointer(ffgl::kInstantiateGL, &viewport).ptr;
        ASSERT_NE(reinterpret_cast<uintptr_t>(warm), uintptr_t(ffgl::kFail));
        plugin->Entry().CallValue(ffgl::kDeinstantiateGL, 0, warm);
        before = LiveGlObjects();
        if (GetParam().network) {
            for (const char* reach : {"Whole Body", "Near"})
                ASSERT_TRUE(fuzzer.AddWarmInstance(reach)) << "nobody matted with Reach " << reach;
        }
        for (uint64_t call = 0; call < calls; ++call) {
            const std::string fault = fuzzer.Step();
            ASSERT_TRUE(fault.empty()) << "seed " << seed << ", call " << call << ": " << fault << "\nlast calls:\n"
                                       << fuzzer.RecentCalls();
            if (call > 0 && call % kReportEvery == 0) {
                std::printf("fuzz: %llu calls, %llu frames, %llu instances, %.0f s\n",
                            static_cast<unsigned long long>(call), static_cast<unsigned long long>(fuzzer.processed),
                            static_cast<unsigned long long>(fuzzer.instantiated),
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                std::fflush(stdout);
            }
        }
        fuzzer.DeinstantiateAll();
        processed = fuzzer.processed;
        instantiated = fuzzer.instantiated;
        showing = fuzzer.showing;
        // Random settings (a model switch builds anew), viewports and noise inputs leave many
        // frames without anyone: measured 7 of 28 with seed 1, 20 to 26 of 28 to 40 with seeds 2
        // to 4, 133 of 273 over 3000 calls.
        if (GetParam().network) {
            EXPECT_GT(showing, processed / 10) << "frames showing someone matted";
        }
        EXPECT_EQ(CountDifference(before, LiveGlObjects()), "") << "GL objects left behind";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("fuzz: %llu calls (%llu frames, %llu showing someone, %llu instances) with seed %llu in %.1f s\n",
                static_cast<unsigned long long>(calls), static_cast<unsigned long long>(processed),
                static_cast<unsigned long long>(showing), static_cast<unsigned long long>(instantiated),
                static_cast<unsigned long long>(seed), seconds);
}

// NX7 Alpha's frames run the network (a tenth of a second on llvmpipe): its short run makes
// fewer calls.
INSTANTIATE_TEST_SUITE_P(Plugins, HostFuzz,
                         testing::Values(Library{"Flir", NX7_PLUGIN_PATH, kShortRunCalls, false},
                                         Library{"Alpha", NX7_ALPHA_PLUGIN_PATH, kShortRunCalls / 3, true}),
                         [](const testing::TestParamInfo<Library>& library) { return library.param.name; });

}  // namespace
