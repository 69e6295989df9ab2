// A host that leaves odd GL state behind before every call (blending with odd factors,
// scissor, depth and stencil test, face culling, a partial colour mask, a logic op, lines for
// polygons, rasterizer discard, a sample mask and alpha to coverage, its own vertex array,
// buffers and textures on every unit, pixel-store row lengths and skips, another active unit,
// sRGB writes, an odd viewport outside frame calls): the plugin's frames must be exactly those a
// tidy host gets, and every item of that state must be as the host left it after each call.
// NX7 Alpha also past the background build of its network, on a photograph of a person with
// each `Reach`: the network's passes, the crops and the people map's read-back under the same
// state.
#include "host/EglContext.h"
#include "host/HostError.h"
#include "host/LoadedPlugin.h"
#include "host/PluginInstance.h"
#include "host/render/DemoScene.h"
#include "tests/gpu/AlphaWarmUp.h"
#include "tests/gpu/ScopedEnvironment.h"

#include "host/Gl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 90;
constexpr int kFrames = 4;

// GL objects of the host's own that it leaves bound.
class HostileState {
public:
    HostileState() {
        glGenVertexArrays(1, &vertexArray_);
        glGenBuffers(4, buffers_);
        for (GLuint buffer : buffers_) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, 256, nullptr, GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        const GLubyte green[4] = {0, 255, 0, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenSamplers(1, &sampler_);
        glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units_);
    }
    ~HostileState() {
        Tidy();
        glDeleteSamplers(1, &sampler_);
        glDeleteTextures(1, &texture_);
        glDeleteBuffers(4, buffers_);
        glDeleteVertexArrays(1, &vertexArray_);
    }
    HostileState(const HostileState&) = delete;
    HostileState& operator=(const HostileState&) = delete;

    // The viewport of a frame call is the host's word on where the output goes, so it is odd
    // only around the other calls.
    void Leave(const std::string& call) const {
        glBindVertexArray(vertexArray_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[0]);  // part of the host's vertex array
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[1]);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[2]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers_[3]);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, buffers_[1]);
        glBindBuffer(GL_COPY_READ_BUFFER, buffers_[2]);
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffers_[3]);
        for (GLint unit = 0; unit < units_; ++unit) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, texture_);
            glBindSampler(GLuint(unit), sampler_);
        }
        glActiveTexture(GL_TEXTURE5);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE, GL_CONSTANT_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_MAX);
        glBlendColor(0.2f, 0.7f, 0.1f, 0.5f);
        glEnable(GL_SCISSOR_TEST);
        glScissor(3, 2, 9, 7);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_NEVER);
        glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT_AND_BACK);
        glEnable(GL_FRAMEBUFFER_SRGB);
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_XOR);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glEnable(GL_RASTERIZER_DISCARD);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_NEVER, 1, 0xFF);
        glEnable(GL_SAMPLE_MASK);
        glSampleMaski(0, 0);
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glClearColor(0.9f, 0.1f, 0.4f, 0.7f);
        for (GLenum name : {GL_PACK_ROW_LENGTH, GL_UNPACK_ROW_LENGTH}) glPixelStorei(name, 37);
        for (GLenum name : {GL_PACK_SKIP_ROWS, GL_UNPACK_SKIP_ROWS}) glPixelStorei(name, 3);
        for (GLenum name : {GL_PACK_SKIP_PIXELS, GL_UNPACK_SKIP_PIXELS}) glPixelStorei(name, 2);
        for (GLenum name : {GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT}) glPixelStorei(name, 8);
        if (call != "process") glViewport(5, 7, 11, 13);
    }

    // What a tidy host has: GL's defaults, alignment 1 as the headless host keeps it.
    void Tidy() const {
        glBindVertexArray(0);
        for (GLenum target : {GL_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER, GL_UNIFORM_BUFFER,
                              GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER})
            glBindBuffer(target, 0);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
        for (GLint unit = 0; unit < units_; ++unit) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindSampler(GLuint(unit), 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
        glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        glBlendColor(0.0f, 0.0f, 0.0f, 0.0f);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glDisable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_COPY);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_RASTERIZER_DISCARD);
        glDisable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFF);
        glDisable(GL_SAMPLE_MASK);
        glSampleMaski(0, 0xFFFFFFFF);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        for (GLenum name : {GL_PACK_ROW_LENGTH, GL_UNPACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_UNPACK_SKIP_ROWS,
                            GL_PACK_SKIP_PIXELS, GL_UNPACK_SKIP_PIXELS})
            glPixelStorei(name, 0);
        for (GLenum name : {GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT}) glPixelStorei(name, 1);
    }

private:
    GLuint vertexArray_ = 0;
    GLuint buffers_[4] = {};
    GLuint texture_ = 0;
    GLuint sampler_ = 0;
    GLint units_ = 0;
};

struct Library {
    const char* name;
    const char* path;
    bool network;  // NX7 Alpha: its network built in the background of the first frames
};

struct DemoRun {
    std::vector<host::Picture> frames;
    size_t networkFrames = 0;  // the last ones: of the person photograph once the network mattes
    int warmUpFrames = 0;      // the frames of the photograph it took to get there
};

// A few frames of the input at each time, with a resize and back on the way, at the host's
// time from `seconds` on.
void AddFrames(host::PluginInstance& instance, const std::function<host::Picture(double)>& input, double seconds,
               std::vector<host::Picture>& frames) {
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame == 2) {
            instance.Resize(kWidth / 2, kHeight / 2);
            instance.Resize(kWidth, kHeight);
        }
        const double time = seconds + frame / 30.0;
        instance.SetTime(time);
        frames.push_back(instance.Process(input(time)));
    }
}

// The frames of a short run on the demo scene; of a library with a network, then those of the
// photograph with each `Reach` once the network is built.
DemoRun RunDemo(host::LoadedPlugin& plugin, const Library& library, host::InstanceOptions options) {
    DemoRun run;
    host::PluginInstance instance(plugin, kWidth, kHeight, std::move(options));
    render::DemoScene scene(kWidth, kHeight);
    const auto demo = [&](double seconds) { return scene.Frame(seconds); };
    AddFrames(instance, demo, 0.5, run.frames);
    if (library.network) {
        const host::Picture photo = alphatest::PersonPhoto();
        const auto still = [&](double) { return photo; };
        run.warmUpFrames = alphatest::ProcessUntilMatting(instance, photo);
        for (const char* reach : {"Whole Body", "Near"}) {
            instance.SetOption("Reach", reach);
            AddFrames(instance, still, 2.0, run.frames);
            run.networkFrames += kFrames;
        }
    }
    instance.Close();
    return run;
}

// Every frame of the photograph after the warm-up shows the person matted: the network ran.
void ExpectNetworkFrames(const DemoRun& run, const Library& library) {
    if (!library.network) return;
    EXPECT_GT(run.warmUpFrames, 0);
    for (size_t i = run.frames.size() - run.networkFrames; i < run.frames.size(); ++i)
        EXPECT_TRUE(alphatest::ShowsSomeone(run.frames[i])) << "nobody matted in frame " << i;
}

host::InstanceOptions HostileOptions(const HostileState& hostile) {
    host::InstanceOptions options;
    options.compareActiveTextureUnit = true;
    options.beforeGlCall = [&hostile](const std::string& call) { hostile.Leave(call); };
    options.afterGlCall = [&hostile](const std::string&) { hostile.Tidy(); };
    return options;
}

class HostileHost : public testing::TestWithParam<Library> {};

// The host throws GlStateError naming every item a call left changed, and HostError on a GL
// error or a FAIL answer.
TEST_P(HostileHost, EveryItemOfTheHostStateIsPutBack) {
    host::EglContext context;
    host::LoadedPlugin plugin(GetParam().path);
    HostileState hostile;
    try {
        ExpectNetworkFrames(RunDemo(plugin, GetParam(), HostileOptions(hostile)), GetParam());
    } catch (const host::HostError& error) {
        FAIL() << error.what();
    }
}

// The frame clock follows the host's time here: on the wall clock (the default) two runs show
// their frames at different moments, and the noise, scan line and REC dot move with it.
TEST_P(HostileHost, FramesMatchATidyHost) {
    const ScopedEnvironment demoClock("FX_DEMO_CLOCK", "1");  // read when the plugin first runs
    host::EglContext context;
    host::LoadedPlugin plugin(GetParam().path);
    const DemoRun tidy = RunDemo(plugin, GetParam(), {});
    ExpectNetworkFrames(tidy, GetParam());
    HostileState hostile;
    const DemoRun run = RunDemo(plugin, GetParam(), HostileOptions(hostile));
    EXPECT_EQ(run.warmUpFrames, tidy.warmUpFrames) << "the network built as fast";
    ASSERT_EQ(run.frames.size(), tidy.frames.size());
    for (size_t i = 0; i < run.frames.size(); ++i) {
        size_t differing = 0;
        for (size_t c = 0; c < run.frames[i].rgba.size(); ++c)
            differing += run.frames[i].rgba[c] != tidy.frames[i].rgba[c];
        EXPECT_EQ(differing, 0u) << "channel values that differ in frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, HostileHost,
                         testing::Values(Library{"Flir", NX7_PLUGIN_PATH, false},
                                         Library{"Alpha", NX7_ALPHA_PLUGIN_PATH, true}),
                         [](const testing::TestParamInfo<Library>& library) { return library.param.name; });

}  // namespace
