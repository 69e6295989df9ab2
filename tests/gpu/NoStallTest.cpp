// The plugins in normal operation never make the render thread wait for the GPU: frames driven
// through plugMain, every GL call that could wait recorded on the way (NX7 FLIR: 100 frames
// with the tracking read-back; NX7 Alpha: fewer, each running the network, under its factory).
// Calls through GLEW's shared function pointers are recorded by swapping the pointers; the
// core entry points the library links directly (glFinish, glReadPixels, glGetTexImage) reach
// the __wrap_ functions below, which the test program is linked to call instead (ld --wrap).
// Only calls made inside plugMain count: the host's own read of its output does not. And NX7
// Alpha added with the driver's shader cache empty builds its network in the background of the
// frames: its first frame compiles and draws none of it, and nobody is matted until it is built.
#include "ffgl/Dispatch.h"
#include "ffgl/gl/Gl.h"
#include "ffgl/gl/GlewLoader.h"
#include "host/EglContext.h"
#include "host/LoadedPlugin.h"
#include "host/PluginInstance.h"
#include "matte/AlphaEffect.h"
#include "tests/gpu/AlphaWarmUp.h"
#include "tests/gpu/GlewHook.h"
#include "tests/gpu/ScopedEnvironment.h"
#include "tests/gpu/ScopedFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

extern "C" {
void __real_glFinish();
void __real_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* data);
void __real_glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels);
}

namespace {

// What the plugin asked of GL that could have waited for the GPU.
struct StallLog {
    bool recording = false;
    int insidePlugin = 0;  // depth of plugMain calls in progress

    int finishes = 0;
    int readsIntoBuffer = 0;  // glReadPixels / glGetTexImage into a pixel-pack buffer
    int readsIntoMemory = 0;  // ... into client memory: waits for the GPU
    int polls = 0;            // glClientWaitSync with a zero timeout
    int signalledPolls = 0;
    int waitingPolls = 0;  // glClientWaitSync with a timeout
    int mappings = 0;
    int mappingsAfterSignal = 0;  // right after a poll that found the fence signalled
    int bufferReads = 0;          // glGetBufferSubData
    int waitingQueryReads = 0;    // a query result asked for before it was seen available
    std::map<GLuint, bool> available;
    bool lastPollSignalled = false;

    bool Counting() const { return recording && insidePlugin > 0; }
    void NoteRead() {
        GLint packBuffer = 0;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        ++(packBuffer != 0 ? readsIntoBuffer : readsIntoMemory);
    }
    void NoteQueryRead(GLuint query, GLenum pname, bool resultAvailable) {
        if (pname == GL_QUERY_RESULT_AVAILABLE) available[query] = resultAvailable;
        if (pname == GL_QUERY_RESULT && !available[query]) ++waitingQueryReads;
    }
};

StallLog& Log() {
    static StallLog log;
    return log;
}

}  // namespace

extern "C" {
void __wrap_glFinish() {
    if (Log().Counting()) ++Log().finishes;
    __real_glFinish();
}
void __wrap_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* data) {
    if (Log().Counting()) Log().NoteRead();
    __real_glReadPixels(x, y, width, height, format, type, data);
}
void __wrap_glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels) {
    if (Log().Counting()) Log().NoteRead();
    __real_glGetTexImage(target, level, format, type, pixels);
}
}

namespace {

// Swaps GLEW's pointers of the calls that can wait for ones that record them, for its lifetime.
class GlewCallLog {
public:
    GlewCallLog() { active_ = this; }
    ~GlewCallLog() { active_ = nullptr; }
    GlewCallLog(const GlewCallLog&) = delete;
    GlewCallLog& operator=(const GlewCallLog&) = delete;

private:
    static GLenum GLAPIENTRY ClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout) {
        const GLenum status = active_->clientWaitSync_.Original()(sync, flags, timeout);
        StallLog& log = Log();
        if (log.Counting()) {
            ++(timeout == 0 ? log.polls : log.waitingPolls);
            log.lastPollSignalled = status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
            if (log.lastPollSignalled) ++log.signalledPolls;
        }
        return status;
    }
    static void NoteMapping() {
        StallLog& log = Log();
        if (!log.Counting()) return;
        ++log.mappings;
        if (log.lastPollSignalled) ++log.mappingsAfterSignal;
        log.lastPollSignalled = false;
    }
    static void* GLAPIENTRY MapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
        NoteMapping();
        return active_->mapBufferRange_.Original()(target, offset, length, access);
    }
    static void* GLAPIENTRY MapBuffer(GLenum target, GLenum access) {
        NoteMapping();
        return active_->mapBuffer_.Original()(target, access);
    }
    static void GLAPIENTRY GetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data) {
        if (Log().Counting()) ++Log().bufferReads;
        active_->getBufferSubData_.Original()(target, offset, size, data);
    }
    static void GLAPIENTRY Queryiv(GLuint id, GLenum pname, GLint* params) {
        active_->queryiv_.Original()(id, pname, params);
        if (Log().Counting()) Log().NoteQueryRead(id, pname, *params != 0);
    }
    static void GLAPIENTRY Queryuiv(GLuint id, GLenum pname, GLuint* params) {
        active_->queryuiv_.Original()(id, pname, params);
        if (Log().Counting()) Log().NoteQueryRead(id, pname, *params != 0);
    }
    static void GLAPIENTRY Queryi64v(GLuint id, GLenum pname, GLint64* params) {
        active_->queryi64v_.Original()(id, pname, params);
        if (Log().Counting()) Log().NoteQueryRead(id, pname, *params != 0);
    }
    static void GLAPIENTRY Queryui64v(GLuint id, GLenum pname, GLuint64* params) {
        active_->queryui64v_.Original()(id, pname, params);
        if (Log().Counting()) Log().NoteQueryRead(id, pname, *params != 0);
    }

    static GlewCallLog* active_;
    GlewHook<PFNGLCLIENTWAITSYNCPROC> clientWaitSync_{__glewClientWaitSync, &ClientWaitSync};
    GlewHook<PFNGLMAPBUFFERRANGEPROC> mapBufferRange_{__glewMapBufferRange, &MapBufferRange};
    GlewHook<PFNGLMAPBUFFERPROC> mapBuffer_{__glewMapBuffer, &MapBuffer};
    GlewHook<PFNGLGETBUFFERSUBDATAPROC> getBufferSubData_{__glewGetBufferSubData, &GetBufferSubData};
    GlewHook<PFNGLGETQUERYOBJECTIVPROC> queryiv_{__glewGetQueryObjectiv, &Queryiv};
    GlewHook<PFNGLGETQUERYOBJECTUIVPROC> queryuiv_{__glewGetQueryObjectuiv, &Queryuiv};
    GlewHook<PFNGLGETQUERYOBJECTI64VPROC> queryi64v_{__glewGetQueryObjecti64v, &Queryi64v};
    GlewHook<PFNGLGETQUERYOBJECTUI64VPROC> queryui64v_{__glewGetQueryObjectui64v, &Queryui64v};
};

GlewCallLog* GlewCallLog::active_ = nullptr;

ffgl::Mixed RecordingPlugMain(uint32_t code, ffgl::Mixed input, void* instance) {
    ++Log().insidePlugin;
    const ffgl::Mixed result = ffgl::Dispatch(code, input, instance);
    --Log().insidePlugin;
    return result;
}

// A figure walking across a transparent picture, for the person mask and tracking.
host::Picture WalkingFigure(uint32_t width, uint32_t height, int frame) {
    host::Picture picture(width, height);
    const float centre = 0.2f + 0.006f * frame;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width, v = 1.0f - (y + 0.5f) / height;
            const bool body = std::abs(u - centre) < 0.05f && v > 0.1f && v < 0.85f;
            uint8_t* p = picture.At(x, y);
            p[0] = p[1] = p[2] = body ? 180 : 0;
            p[3] = body ? 255 : 0;
        }
    return picture;
}

// The log of `frames` frames of the walking figure, 1/60 s apart, recorded inside plugMain;
// nothing in them may wait for the GPU or map a buffer before its fence signalled.
const StallLog& RecordWalkingFrames(host::PluginInstance& instance, uint32_t width, uint32_t height, int frames) {
    Log() = StallLog{};
    GlewCallLog glewCalls;
    Log().recording = true;
    for (int frame = 0; frame < frames; ++frame) {
        instance.SetTime(frame / 60.0);
        instance.Process(WalkingFigure(width, height, frame));
    }
    Log().recording = false;
    const StallLog& log = Log();
    EXPECT_EQ(log.finishes, 0);
    EXPECT_EQ(log.readsIntoMemory, 0);
    EXPECT_EQ(log.waitingPolls, 0);
    EXPECT_EQ(log.bufferReads, 0);
    EXPECT_EQ(log.waitingQueryReads, 0);
    EXPECT_EQ(log.mappings, log.mappingsAfterSignal) << "a buffer mapped before its fence signalled";
    return log;
}

TEST(NoStall, HundredFlirFramesNeverWaitForTheGpu) {
    host::EglContext context;
    host::LoadedPlugin plugin(&RecordingPlugMain);
    // Wide and low: a small field grid (480 x 72) keeps the frames quick.
    constexpr uint32_t kWidth = 320, kHeight = 48;
    host::PluginInstance instance(plugin, kWidth, kHeight);
    instance.SetOption("Scope", "Person");
    instance.SetOption("Blob_Source", "Person");

    const StallLog& log = RecordWalkingFrames(instance, kWidth, kHeight, 100);
    // The read-back did run: requested, polled every frame after the first, and collected.
    EXPECT_GT(log.readsIntoBuffer, 10);
    EXPECT_GE(log.polls, 99);
    EXPECT_GT(log.mappings, 10);
}

// "Near" reads nothing back; "Whole Body" reads its people map back only into a pixel-pack
// buffer, mapped once its fence has signalled.
TEST(NoStall, AlphaFramesNeverWaitForTheGpu) {
    const ScopedFactory alpha(&matte::CreateAlphaEffect);
    host::EglContext context;
    host::LoadedPlugin plugin(&RecordingPlugMain);
    constexpr uint32_t kWidth = 96, kHeight = 54;
    const host::Picture photo = alphatest::PersonPhoto();
    for (const char* reach : {"Near", "Whole Body"}) {
        SCOPED_TRACE(reach);
        const bool wholeBody = std::string(reach) == "Whole Body";
        host::PluginInstance instance(plugin, kWidth, kHeight);
        instance.SetOption("Reach", reach);
        // The network is built in the background of the first frames: the frames counted below
        // come after it is, when the astronaut shows matted.
        ASSERT_GT(alphatest::ProcessUntilMatting(instance, photo), 0);
        instance.SetFloat("Update_Interval", 2.0f);  // frames with and without a network run

        const StallLog& log = RecordWalkingFrames(instance, kWidth, kHeight, 12);
        instance.Close();
        if (wholeBody) {
            EXPECT_GT(log.readsIntoBuffer, 2);
            EXPECT_GE(log.polls, 5) << "each read-back polled";
            EXPECT_GT(log.mappings, 2);
        } else {
            EXPECT_EQ(log.readsIntoBuffer, 0);
            EXPECT_EQ(log.polls, 0);
            EXPECT_EQ(log.mappings, 0);
        }
    }
}

// Shader compilations, program links and the programs drawn with inside plugMain.
class BuildLog {
public:
    BuildLog() { active_ = this; }
    ~BuildLog() { active_ = nullptr; }
    BuildLog(const BuildLog&) = delete;
    BuildLog& operator=(const BuildLog&) = delete;

    void Reset() {
        compiles = links = 0;
        used.clear();
    }

    int compiles = 0;
    int links = 0;
    std::set<GLuint> used;

private:
    static void GLAPIENTRY Compile(GLuint shader) {
        if (Log().insidePlugin > 0) ++active_->compiles;
        active_->compile_.Original()(shader);
    }
    static void GLAPIENTRY Link(GLuint program) {
        if (Log().insidePlugin > 0) ++active_->links;
        active_->link_.Original()(program);
    }
    static void GLAPIENTRY Use(GLuint program) {
        if (Log().insidePlugin > 0 && program != 0) active_->used.insert(program);
        active_->use_.Original()(program);
    }
    static BuildLog* active_;
    GlewHook<PFNGLCOMPILESHADERPROC> compile_{__glewCompileShader, &Compile};
    GlewHook<PFNGLLINKPROGRAMPROC> link_{__glewLinkProgram, &Link};
    GlewHook<PFNGLUSEPROGRAMPROC> use_{__glewUseProgram, &Use};
};

BuildLog* BuildLog::active_ = nullptr;

TEST(NoStall, AlphaAddedWithAnEmptyShaderCacheBuildsItsNetworkAfterItsFirstFrame) {
    const ScopedEnvironment noCache("MESA_SHADER_CACHE_DISABLE", "true");
    const ScopedFactory factory(&matte::CreateAlphaEffect);
    host::EglContext context;
    host::LoadedPlugin plugin(&RecordingPlugMain);
    constexpr uint32_t kWidth = 64, kHeight = 48;
    Log() = StallLog{};
    ASSERT_TRUE(ffgl::InitGlewOnce());  // so that the hooks below are not overwritten by it
    BuildLog log;
    host::PluginInstance instance(plugin, kWidth, kHeight);
    // The effect's own passes (output, model input, the guide's four, one per tap count,
    // smoothing, the coefficients' row sums and coefficients, and Whole Body's crop store,
    // composite and people map), not the network's.
    EXPECT_LE(log.links, 12);

    log.Reset();
    const host::Picture photo = alphatest::PersonPhoto();
    const host::Picture first = instance.Process(photo);
    EXPECT_EQ(log.compiles, 0);
    EXPECT_EQ(log.links, 0);
    EXPECT_EQ(log.used.size(), 1u) << "the output pass alone draws";
    for (size_t i = 3; i < first.rgba.size(); i += 4) ASSERT_EQ(first.rgba[i], 0) << "nobody is matted yet";

    // Then a few programs a frame, until the network mattes the astronaut.
    int frames = 1, buildFrames = 0, links = 0, mostLinks = 0;
    long alpha = 0;
    constexpr int kMaxFrames = 400;
    for (; frames < kMaxFrames && alpha == 0; ++frames) {
        log.Reset();
        const host::Picture out = instance.Process(photo);
        buildFrames += log.links > 0;
        links += log.links;
        mostLinks = std::max(mostLinks, log.links);
        for (size_t i = 3; i < out.rgba.size(); i += 4) alpha += out.rgba[i];
    }
    EXPECT_LT(frames, kMaxFrames) << "the network never became ready";
    EXPECT_GT(buildFrames, 1);
    EXPECT_LT(mostLinks, links) << "the programs were built over several frames";
    instance.Close();
}

}  // namespace
