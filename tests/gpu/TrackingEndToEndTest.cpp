// Body tracking end to end: the thermal effect driven through the host protocol on a headless
// GL context (in-process, so the tracked bodies can be inspected next to the pictures), fed
// with small scenes drawn here: figures with alpha for the person mask, an opaque video of
// moving and still shapes for the motion field.
#include "ScopedEnvironment.h"
#include "ffgl/CFFGLPlugin.h"
#include "ffgl/Dispatch.h"
#include "ffgl/gl/Gl.h"
#include "host/EglContext.h"
#include "host/LoadedPlugin.h"
#include "host/PluginInstance.h"
#include "plugin/IMAG_FLIR.h"
#include "tests/gpu/GlewHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// A box in uv (0..1, origin bottom left).
struct Box {
    float x0, y0, x1, y1;
    float CentreX() const { return 0.5f * (x0 + x1); }
    float CentreY() const { return 0.5f * (y0 + y1); }
    bool Contains(float u, float v) const { return u >= x0 && u <= x1 && v >= y0 && v <= y1; }
    bool Overlaps(const Box& other) const { return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1; }
    Box Grown(float margin) const { return {x0 - margin, y0 - margin, x1 + margin, y1 + margin}; }
};

// A picture size and its aspect.
struct Size {
    uint32_t width, height;
    float Aspect() const { return float(width) / float(height); }
};

// Draws flat grey shapes, premultiplied, into a picture whose rows are stored top first.
class Canvas {
public:
    Canvas(Size size, float grey, float alpha) : size_(size), picture_(size.width, size.height) {
        Fill([](float, float) { return true; }, grey, alpha);
    }

    void FillBox(const Box& box, float grey) {
        Fill([&](float u, float v) { return box.Contains(u, v); }, grey, 1.0f);
    }
    // A round disc: the radius is in picture heights.
    void FillDisc(float cu, float cv, float radius, float grey) {
        Fill([&](float u, float v) { return std::hypot((u - cu) * size_.Aspect(), v - cv) <= radius; }, grey, 1.0f);
    }
    const host::Picture& Picture() const { return picture_; }

private:
    template <class Inside>
    void Fill(Inside inside, float grey, float alpha) {
        const auto byte = [](float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
        for (uint32_t y = 0; y < size_.height; ++y)
            for (uint32_t x = 0; x < size_.width; ++x) {
                if (!inside((x + 0.5f) / size_.width, 1.0f - (y + 0.5f) / size_.height)) continue;
                uint8_t* p = picture_.At(x, y);
                p[0] = p[1] = p[2] = byte(grey * alpha);
                p[3] = byte(alpha);
            }
    }

    Size size_;
    host::Picture picture_;
};

// A standing figure: legs, torso and a round head, 0.6 picture heights tall.
struct Figure {
    float centreX;
    float feetY;

    static constexpr float kHeight = 0.6f;
    static constexpr float kHeadRadius = 0.06f;  // picture heights

    Box Bounds() const { return {centreX - 0.04f, feetY, centreX + 0.04f, feetY + kHeight}; }
    float HeadY() const { return feetY + kHeight - kHeadRadius; }

    void Draw(Canvas& canvas, float grey) const {
        canvas.FillBox({centreX - 0.03f, feetY, centreX - 0.01f, feetY + 0.3f}, grey);
        canvas.FillBox({centreX + 0.01f, feetY, centreX + 0.03f, feetY + 0.3f}, grey);
        canvas.FillBox({centreX - 0.04f, feetY + 0.28f, centreX + 0.04f, feetY + 0.5f}, grey);
        canvas.FillBox({centreX - 0.01f, feetY + 0.48f, centreX + 0.01f, HeadY()}, grey);
        canvas.FillDisc(centreX, HeadY(), kHeadRadius, grey);
    }
};

// Two figures on a transparent background walking towards each other.
std::vector<Figure> WalkingFigures(int frame) {
    return {{0.25f + 0.003f * frame, 0.12f}, {0.72f - 0.003f * frame, 0.2f}};
}

host::Picture FiguresWithAlpha(Size size, const std::vector<Figure>& figures) {
    Canvas canvas(size, 0.0f, 0.0f);
    for (const Figure& figure : figures) figure.Draw(canvas, 0.7f);
    return canvas.Picture();
}

// Opaque video: two bright bars sliding across a dark room in opposite directions, and a
// bright block that never moves.
struct ShapesVideo {
    static Box StillBlock() { return {0.78f, 0.4f, 0.86f, 0.65f}; }
    static std::vector<Box> MovingBars(int frame) {
        const float shift = 0.01f * frame;
        return {{0.1f + shift, 0.1f, 0.15f + shift, 0.4f}, {0.6f - shift, 0.55f, 0.65f - shift, 0.85f}};
    }
    static host::Picture Frame(Size size, int frame) {
        Canvas canvas(size, 0.15f, 1.0f);
        canvas.FillBox(StillBlock(), 0.85f);
        for (const Box& bar : MovingBars(frame)) canvas.FillBox(bar, 0.85f);
        return canvas.Picture();
    }
};

host::EglContext& Context() {
    static host::EglContext context;
    return context;
}

// One instance of the thermal effect with a frame clock.
class Effect {
public:
    Effect(host::LoadedPlugin& plugin, Size size) : instance_(plugin, size.width, size.height) {
        instance_.SetFloat("Debris", 0.0f);
    }

    host::PluginInstance& Instance() { return instance_; }
    IMAG_FLIR& Flir() { return dynamic_cast<IMAG_FLIR&>(*static_cast<CFFGLPlugin*>(instance_.Handle())); }
    const std::vector<BlobTrack>& Tracks() { return Flir().Tracks(); }

    host::Picture Frame(const host::Picture& input) {
        instance_.SetTime(frames_++ * kFrameSeconds);
        return instance_.Process(input);
    }

private:
    host::PluginInstance instance_;
    int frames_ = 0;
};

Box BoxOf(const BlobTrack& track) { return {track.box[0], track.box[1], track.box[2], track.box[3]}; }

std::set<int> IdsOf(const std::vector<BlobTrack>& tracks) {
    std::set<int> ids;
    for (const BlobTrack& track : tracks) ids.insert(track.id);
    return ids;
}

const BlobTrack* NearestTrack(const std::vector<BlobTrack>& tracks, const Box& box) {
    const BlobTrack* nearest = nullptr;
    float nearestDistance = 1e9f;
    for (const BlobTrack& track : tracks) {
        const Box b = BoxOf(track);
        const float distance = std::hypot(b.CentreX() - box.CentreX(), b.CentreY() - box.CentreY());
        if (distance < nearestDistance) nearest = &track, nearestDistance = distance;
    }
    return nearest;
}

void ExpectBoxCovers(const Box& tracked, const Box& figure, float tolerance) {
    EXPECT_NEAR(tracked.x0, figure.x0, tolerance);
    EXPECT_NEAR(tracked.y0, figure.y0, tolerance);
    EXPECT_NEAR(tracked.x1, figure.x1, tolerance);
    EXPECT_NEAR(tracked.y1, figure.y1, tolerance);
    EXPECT_GT(tracked.x1, tracked.x0);
    EXPECT_GT(tracked.y1, tracked.y0);
}

class TrackingEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { Context().MakeCurrent(); }

    host::LoadedPlugin plugin_{&ffgl::Dispatch};
};

TEST_F(TrackingEndToEnd, TwoMovingFiguresWithAlphaKeepTheirIdsAndBoxesCoverThem) {
    const Size size{192, 108};
    Effect effect(plugin_, size);
    effect.Instance().SetOption("Scope", "Person");
    effect.Instance().SetOption("Blob_Source", "Person");

    constexpr int kSettled = 6;
    constexpr int kFrames = 20;
    std::set<int> settledIds;
    for (int frame = 0; frame < kFrames; ++frame) {
        effect.Frame(FiguresWithAlpha(size, WalkingFigures(frame)));
        if (frame == kSettled) settledIds = IdsOf(effect.Tracks());
        if (frame >= kSettled) {
            ASSERT_EQ(IdsOf(effect.Tracks()), settledIds) << "frame " << frame;
        }
    }
    ASSERT_EQ(settledIds.size(), 2u);

    // The figures have moved 0.04 since the ids settled; each box still covers its figure.
    std::set<int> matchedIds;
    for (const Figure& figure : WalkingFigures(kFrames - 1)) {
        SCOPED_TRACE("figure at x " + std::to_string(figure.centreX));
        const BlobTrack* track = NearestTrack(effect.Tracks(), figure.Bounds());
        ASSERT_NE(track, nullptr);
        ExpectBoxCovers(BoxOf(*track), figure.Bounds(), 0.035f);
        EXPECT_GT(track->alpha, 0.95f);
        EXPECT_EQ(track->missed, 0);
        matchedIds.insert(track->id);
    }
    EXPECT_EQ(matchedIds, settledIds);
}

// The built plugin on the same figures, twice in step on the host's clock: once following the
// figures and once searching the luma with a threshold no figure reaches, so following
// nothing. Their pictures differ only by what the tracked bodies add: ink on each head (the
// bracket) and beside it (the temperature), nowhere else.
TEST(TrackingInThePicture, TrackedFiguresGetHeadBracketsAndTemperaturesNearTheirHeads) {
    Context().MakeCurrent();
    const ScopedEnvironment demoClock("FX_DEMO_CLOCK", "1");  // read when the plugin is loaded
    host::LoadedPlugin plugin(NX7_PLUGIN_PATH);
    const Size size{320, 180};
    host::PluginInstance tracked(plugin, size.width, size.height);
    host::PluginInstance untracked(plugin, size.width, size.height);
    for (host::PluginInstance* instance : {&tracked, &untracked}) {
        instance->SetOption("Scope", "Person");
        instance->SetFloat("Text_Size", 2.0f);  // temperatures large enough to find
    }
    tracked.SetOption("Blob_Source", "Person");
    untracked.SetOption("Blob_Source", "Bright");
    untracked.SetFloat("Threshold", 0.98f);

    constexpr int kFrames = 16;
    host::Picture withBodies, withoutBodies;
    for (int frame = 0; frame < kFrames; ++frame) {
        const host::Picture input = FiguresWithAlpha(size, WalkingFigures(frame));
        for (host::PluginInstance* instance : {&tracked, &untracked}) instance->SetTime(frame * kFrameSeconds);
        withBodies = tracked.Process(input);
        withoutBodies = untracked.Process(input);
    }

    const std::vector<Figure> figures = WalkingFigures(kFrames - 1);
    std::vector<int> inkOnHead(figures.size(), 0), inkBesideHead(figures.size(), 0);
    int strayInk = 0, darkerInk = 0;
    for (uint32_t y = 0; y < size.height; ++y)
        for (uint32_t x = 0; x < size.width; ++x) {
            const uint8_t* with = withBodies.At(x, y);
            const uint8_t* without = withoutBodies.At(x, y);
            const int change = (with[0] - without[0]) + (with[1] - without[1]) + (with[2] - without[2]);
            if (std::abs(change) <= 3) continue;
            darkerInk += change < 0;
            const float u = (x + 0.5f) / size.width, v = 1.0f - (y + 0.5f) / size.height;
            bool nearAHead = false;
            for (size_t i = 0; i < figures.size(); ++i) {
                const float du = (u - figures[i].centreX) * size.Aspect(), dv = v - figures[i].HeadY();
                // The bracket frames the top of the head (half size at most 0.06).
                const bool onHead = std::hypot(du, dv) < 0.1f;
                // The temperature stands to the right of the bracket, its top level with it.
                const bool besideHead = du > 0.04f && du < 0.3f && std::abs(dv) < 0.1f;
                inkOnHead[i] += onHead;
                inkBesideHead[i] += besideHead && !onHead;
                nearAHead = nearAHead || onHead || besideHead;
            }
            strayInk += !nearAHead;
        }
    for (size_t i = 0; i < figures.size(); ++i) {
        EXPECT_GE(inkOnHead[i], 20) << "bracket on figure " << i;
        EXPECT_GE(inkBesideHead[i], 15) << "temperature beside figure " << i;
    }
    EXPECT_EQ(strayInk, 0);
    EXPECT_EQ(darkerInk, 0) << "the marks are drawn in white";
}

// "Motion" searches the motion field; so does "Person" under "Full Frame", where the mask is
// the whole picture.
TEST_F(TrackingEndToEnd, MotionFieldFollowsMovingShapesAndNotStillOnes) {
    const Size size{192, 108};
    const struct {
        const char* blobSource;
        const char* scope;
    } cases[] = {{"Motion", "Person"}, {"Person", "Full Frame"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.blobSource) + " / " + c.scope);
        Effect effect(plugin_, size);
        effect.Instance().SetOption("Blob_Source", c.blobSource);
        effect.Instance().SetOption("Scope", c.scope);
        constexpr int kFrames = 14;
        for (int frame = 0; frame < kFrames; ++frame) effect.Frame(ShapesVideo::Frame(size, frame));

        ASSERT_FALSE(effect.Tracks().empty());
        for (const BlobTrack& track : effect.Tracks()) {
            EXPECT_FALSE(BoxOf(track).Overlaps(ShapesVideo::StillBlock())) << "track " << track.id;
        }
        for (const Box& bar : ShapesVideo::MovingBars(kFrames - 1)) {
            const BlobTrack* track = NearestTrack(effect.Tracks(), bar);
            ASSERT_NE(track, nullptr);
            EXPECT_TRUE(BoxOf(*track).Overlaps(bar)) << "bar at x " << bar.x0;
            EXPECT_GT(track->alpha, 0.5f);
        }
    }
}

// Records the fence polls and buffer mappings of the code under test, passing every call on to
// the driver unchanged. The effect reaches these entry points through GLEW's shared function
// pointers, which the log swaps for its own for its lifetime.
class ReadbackCallLog {
public:
    struct Call {
        bool mapping;  // else a fence poll
        GLbitfield flags;
        GLuint64 timeout;
        GLenum status;
    };

    ReadbackCallLog() { active_ = this; }
    ~ReadbackCallLog() { active_ = nullptr; }
    ReadbackCallLog(const ReadbackCallLog&) = delete;
    ReadbackCallLog& operator=(const ReadbackCallLog&) = delete;

    // In call order.
    const std::vector<Call>& Calls() const { return calls_; }

private:
    static GLenum GLAPIENTRY RecordPoll(GLsync sync, GLbitfield flags, GLuint64 timeout) {
        const GLenum status = active_->clientWaitSync_.Original()(sync, flags, timeout);
        active_->calls_.push_back({false, flags, timeout, status});
        return status;
    }
    static void* GLAPIENTRY RecordMapping(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
        active_->calls_.push_back({true, access, 0, 0});
        return active_->mapBufferRange_.Original()(target, offset, length, access);
    }

    static ReadbackCallLog* active_;
    GlewHook<PFNGLCLIENTWAITSYNCPROC> clientWaitSync_{__glewClientWaitSync, &RecordPoll};
    GlewHook<PFNGLMAPBUFFERRANGEPROC> mapBufferRange_{__glewMapBufferRange, &RecordMapping};
    std::vector<Call> calls_;
};

ReadbackCallLog* ReadbackCallLog::active_ = nullptr;

bool Signalled(GLenum status) { return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED; }

// The read-back of a frame's field is collected by a later frame, never waited for: tracking
// lags by a frame (the host here lets the GPU finish between frames) instead of stalling.
TEST_F(TrackingEndToEnd, TrackingLagsAFrameBehindTheFieldInsteadOfWaiting) {
    const Size size{192, 108};
    Effect effect(plugin_, size);
    effect.Instance().SetOption("Scope", "Person");
    effect.Instance().SetOption("Blob_Source", "Person");
    effect.Instance().SetFloat("Edge_Smooth", 0.0f);  // the mask follows the picture at once
    ReadbackCallLog log;

    const Figure left{0.25f, 0.2f}, right{0.75f, 0.2f};
    effect.Frame(FiguresWithAlpha(size, {left}));
    EXPECT_TRUE(effect.Tracks().empty()) << "the first frame's field is still on its way";
    EXPECT_TRUE(log.Calls().empty()) << "nothing to poll before the first request";

    effect.Frame(FiguresWithAlpha(size, {left}));
    ASSERT_EQ(effect.Tracks().size(), 1u);
    EXPECT_NEAR(BoxOf(effect.Tracks()[0]).CentreX(), left.centreX, 0.02f);

    // The figure jumps: the frame that shows it at the right still tracks the left field.
    effect.Frame(FiguresWithAlpha(size, {right}));
    ASSERT_EQ(effect.Tracks().size(), 1u);
    EXPECT_EQ(effect.Tracks()[0].missed, 0);
    EXPECT_NEAR(BoxOf(effect.Tracks()[0]).CentreX(), left.centreX, 0.02f);

    effect.Frame(FiguresWithAlpha(size, {right}));
    ASSERT_EQ(effect.Tracks().size(), 2u);
    EXPECT_EQ(effect.Tracks()[0].missed, 1);
    EXPECT_NEAR(BoxOf(effect.Tracks()[1]).CentreX(), right.centreX, 0.02f);
    EXPECT_GT(effect.Tracks()[1].id, effect.Tracks()[0].id);

    // One poll per frame after the first, always with a zero timeout and a flush; a buffer is
    // mapped only right after a poll that found the fence signalled.
    ASSERT_EQ(log.Calls().size(), 3u * 2u);
    for (size_t i = 0; i < log.Calls().size(); ++i) {
        const ReadbackCallLog::Call& call = log.Calls()[i];
        if (call.mapping) {
            ASSERT_GT(i, 0u);
            EXPECT_FALSE(log.Calls()[i - 1].mapping) << "call " << i;
            EXPECT_TRUE(Signalled(log.Calls()[i - 1].status)) << "call " << i;
            continue;
        }
        EXPECT_EQ(call.timeout, 0u) << "call " << i;
        EXPECT_EQ(call.flags, static_cast<GLbitfield>(GL_SYNC_FLUSH_COMMANDS_BIT)) << "call " << i;
    }
}

TEST_F(TrackingEndToEnd, BodiesAndTheirIdsSurviveANewGlContext) {
    const Size size{192, 108};
    Effect effect(plugin_, size);
    effect.Instance().SetOption("Scope", "Person");
    effect.Instance().SetOption("Blob_Source", "Person");
    int frame = 0;
    for (; frame < 6; ++frame) effect.Frame(FiguresWithAlpha(size, WalkingFigures(frame)));
    const std::vector<BlobTrack> before = effect.Tracks();
    ASSERT_EQ(before.size(), 2u);

    EXPECT_EQ(effect.Flir().DeInitGL(), ffgl::kSuccess);
    ASSERT_EQ(effect.Flir().InitGL(ffgl::Viewport{0, 0, size.width, size.height}), ffgl::kSuccess);
    ASSERT_EQ(effect.Tracks().size(), 2u);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(effect.Tracks()[i].id, before[i].id);
        EXPECT_EQ(effect.Tracks()[i].box[0], before[i].box[0]);
    }

    // The first frame on the new context asks for a field again; the next one is matched by it.
    ReadbackCallLog log;
    effect.Frame(FiguresWithAlpha(size, WalkingFigures(frame++)));
    EXPECT_TRUE(log.Calls().empty());
    effect.Frame(FiguresWithAlpha(size, WalkingFigures(frame++)));
    ASSERT_EQ(log.Calls().size(), 2u);
    EXPECT_TRUE(Signalled(log.Calls()[0].status));
    EXPECT_TRUE(log.Calls()[1].mapping) << "the new field is collected";
    EXPECT_EQ(IdsOf(effect.Tracks()), IdsOf(before));
    for (const BlobTrack& track : effect.Tracks()) {
        EXPECT_EQ(track.missed, 0) << "track " << track.id;
    }
}

}  // namespace
