// GPU cost of one frame at 1920 x 1080 on the headless EGL context, in milliseconds per frame:
//   copy      a plain copy of the input into the host framebuffer (the floor of any frame)
//   iron      a single-pass thermal mapping: the look's iron palette on luma, nothing else
//   analysis  the framework's passes before the main pass (input stabilisation, mask field,
//             blurs, smoothing, motion, physics), timed up to the FieldsReady hook
//   framework a whole framework frame whose main pass is a plain copy
//   flir      the whole NX7 FLIR frame on the demo scene, Scope "Person", other parameters at
//             their defaults, and its ratio to the iron mapping, also measured with the two
//             alternating in blocks of frames so that a drifting machine speed cancels out
//   no debris the whole NX7 FLIR frame on the figure (Scope "Person", luma key), debris off
//   gas fire  the same with debris on: its own material ("Auto", gas and fire clouds) at Debris 1
//   sand dust the same with "Sand Dust" at Debris 1
// Each frame is timed from a finished GPU (glFinish) to a finished GPU, so the figures are what
// the frame costs the host; nothing is timed by the plugin itself. Two clocks: the wall clock,
// and the CPU time of the whole process (llvmpipe's render threads included), which is what a
// software renderer spends and moves far less than the wall clock when other work shares the
// machine.
// Last, a stage table: the "flir" frame at 1920 x 1080 and 3840 x 2160 with every pass timed
// on its own, a glFinish at each program change (so the stages add up to a little more than
// the frame).
//
// With "shapes": the whole "flir" frame for tall strips beside the square of the same long side
// (32 x 1200 and 1200 x 1200, 16 x 8192 and 8192 x 8192), whose field grids hold the same
// number of texels at most.
// With "alpha", first the time from adding NX7 Alpha (its GL set-up) to its first matte at
// 1920 x 1080, with the frames that build the network in between and the longest of them (run
// it with MESA_SHADER_CACHE_DISABLE=true for a first use: the bench says whether it is set),
// then the whole NX7 Alpha frame at 1920 x 1080 against the iron mapping, in alternating
// blocks, for each `Reach` ("Near"; "Whole Body" with People 1 and 3: one crop per network run
// whoever is followed, so the same work), and the stage table of the default.
// With "network", the person-segmentation network of NX7 Alpha alone instead, both models at
// their own input size: each run timed whole, interleaved with frames of the iron mapping at
// 1920 x 1080 for the ratio, with the number of distinct programs the network needs, then a
// table of its operator groups, each pass timed on its own (a glFinish after every pass).
//
// With "compare BEFORE AFTER", two NX7 FLIR plugin files (say, the main branch's build and this
// one) on the "flir" frame in alternating blocks, loaded as a host loads them: AFTER against
// BEFORE, and the share saved. With "chain", NX7 Alpha's output (`Reach` "Near") as NX7 FLIR's
// input, both frames as one figure against the iron mapping.
//
// Usage: nx7_frame_bench [frames] [stages|shapes|network|alpha|chain|costs [PLUGIN]|counts|compare BEFORE AFTER]
// With "costs", the cost table of the user guide (see PrintCosts), of every plugin or of the one
// named after it; "counts" counts it without timing anything.
// (default 20 frames, after 3 warm-up frames per case; each mode prints its figures alone;
// for compare, chain and costs, frames counts the alternating rounds)
#include "bench/CostTable.h"
#include "bench/ShaderReads.h"
#include "embedded/EmbeddedResource.h"
#include "ffgl/ParamOption.h"
#include "ffgl/gl/GlewLoader.h"
#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/ScreenQuad.h"
#include "ffgl/gl/ShaderProgram.h"
#include "framework/CopyPass.h"
#include "framework/FXBase.h"
#include "host/EglContext.h"
#include "host/HostTexture.h"
#include "host/LoadedPlugin.h"
#include "host/OutputFramebuffer.h"
#include "host/Picture.h"
#include "matte/AlphaEffect.h"
#include "network/EmbeddedModels.h"
#include "network/GpuGraph.h"
#include "network/GpuNetwork.h"
#include "network/TfliteModel.h"
#include "plugin/IMAG_FLIR.h"
#include "tests/gpu/GlewHook.h"

#include <time.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct FrameSize {
    uint32_t width;
    uint32_t height;
};
constexpr FrameSize kFullHd{1920, 1080};
constexpr FrameSize kUltraHd{3840, 2160};
constexpr int kWarmUpFrames = 3;  // shader compilation happens on first use
// The effect's main program variant is built in the background and draws once ready; warm-up
// goes on until it does, for at most this many frames.
constexpr int kMaxWarmUpFrames = 200;
constexpr double kFrameSeconds = 1.0 / 60.0;

using Clock = std::chrono::steady_clock;

// CPU time of the whole process so far, in milliseconds.
double ProcessCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string ReadBenchFile(const std::string& name) {
    std::ifstream in(std::string(NX7_SOURCE_DIR) + "/bench/" + name);
    if (!in) throw std::runtime_error("cannot read bench/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A person-like opaque figure over a dim gradient, moving a little every frame, so motion,
// physics and tracking have work to do.
host::Picture Scene(FrameSize size, int frame) {
    host::Picture picture(size.width, size.height);
    const float cx = 0.5f + 0.1f * std::sin(frame * 0.15f);
    for (uint32_t y = 0; y < size.height; ++y) {
        for (uint32_t x = 0; x < size.width; ++x) {
            const float u = (x + 0.5f) / size.width, v = (y + 0.5f) / size.height;
            const float dx = (u - cx) * 16.0f / 9.0f, dy = v - 0.55f;
            const bool body = dx * dx / 0.02f + dy * dy / 0.12f < 1.0f;
            const float grey = body ? 0.75f - 0.3f * dy : 0.1f + 0.2f * u;
            uint8_t* p = picture.At(x, y);
            p[0] = static_cast<uint8_t>(grey * 255.0f);
            p[1] = static_cast<uint8_t>(grey * 230.0f);
            p[2] = static_cast<uint8_t>(grey * 210.0f);
            p[3] = 255;
        }
    }
    return picture;
}

// What every case draws from and into, as a host would hand it over.
struct HostSide {
    explicit HostSide(FrameSize frameSize) : size(frameSize) {}

    FrameSize size;
    host::HostTexture input{size.width, size.height};
    host::OutputFramebuffer output{size.width, size.height};
    host::Picture scenes[2] = {Scene(size, 0), Scene(size, 8)};

    ffgl::TextureRecord Frame(int frame) {
        input.Upload(scenes[frame % 2]);
        output.BindAndClear();
        return input.Record();
    }
};

struct Timing {
    double total = 0.0;
    double cpu = 0.0;   // process CPU time
    double part = 0.0;  // the analysis share, where a case measures it
    double partCpu = 0.0;
    int frames = 0;

    void Add(const Timing& other) {
        total += other.total;
        cpu += other.cpu;
        part += other.part;
        partCpu += other.partCpu;
        frames += other.frames;
    }
};

using DrawFrame = std::function<void(const ffgl::TextureRecord&, Timing&)>;

// Times host frame `frame` from a finished GPU to a finished GPU into `target`.
void TimeFrame(HostSide& host, int frame, const DrawFrame& drawFrame, Timing& target) {
    const ffgl::TextureRecord record = host.Frame(frame);
    glFinish();
    const Clock::time_point start = Clock::now();
    const double cpuStart = ProcessCpuMilliseconds();
    drawFrame(record, target);
    glFinish();
    target.total += MillisecondsSince(start);
    target.cpu += ProcessCpuMilliseconds() - cpuStart;
    ++target.frames;
}

// Runs warm-up frames until `settled` (when given) says the case draws as it will from now on,
// then `frames` timed ones; drawFrame may add to Timing::part itself.
Timing Measure(HostSide& host, int frames, const DrawFrame& drawFrame, const std::function<bool()>& settled = nullptr) {
    Timing timing;
    int warmUp = 0;
    for (int i = 0; timing.frames < frames; ++i) {
        const bool warming = warmUp < kWarmUpFrames || (settled && !settled() && warmUp < kMaxWarmUpFrames);
        Timing ignored;
        if (warming) ++warmUp;
        TimeFrame(host, i, drawFrame, warming ? ignored : timing);
    }
    return timing;
}

// An effect that notes which program draws: warm-up lasts until a variant of the main program
// does, or there is none to wait for.
template <class Base>
class Steady : public Base {
public:
    uint32_t InitGL(const ffgl::Viewport& viewport) override {
        const uint32_t result = Base::InitGL(viewport);
        fullProgram_ = this->MainProgram().Handle();  // outside a frame: the full program
        return result;
    }
    bool Settled() const { return settled_; }

protected:
    void SetDrawUniforms() override {
        Base::SetDrawUniforms();
        settled_ = !ffgl::DriverCompilesInParallel() || this->MainProgramVariant().empty() ||
                   this->MainProgram().Handle() != fullProgram_;
    }

private:
    GLuint fullProgram_ = 0;
    bool settled_ = false;
};

// An effect that also times its analysis passes within the frame: from the frame's start to
// the FieldsReady hook, which runs right after them, into Timing::part.
template <class Base>
class AnalysisTimed : public Steady<Base> {
public:
    void StartFrame(Timing& timing) {
        timing_ = &timing;
        frameStart_ = Clock::now();
        frameStartCpu_ = ProcessCpuMilliseconds();
    }

protected:
    void FieldsReady() override {
        glFinish();
        timing_->part += MillisecondsSince(frameStart_);
        timing_->partCpu += ProcessCpuMilliseconds() - frameStartCpu_;
        Base::FieldsReady();
    }

private:
    Timing* timing_ = nullptr;
    Clock::time_point frameStart_;
    double frameStartCpu_ = 0.0;
};

// A framework effect whose main pass copies its working input.
class PassThroughEffect : public AnalysisTimed<FXBase> {
public:
    PassThroughEffect() { SetupEffect(ReadBenchFile("FrameBenchPassThrough.glsl"), false, 0, kScopePersonLumaKey); }
};

uint32_t ProcessFrame(CFFGLPlugin& effect, const ffgl::TextureRecord& record, int frame) {
    effect.SetTime(1.0 + frame * kFrameSeconds);
    ffgl::TextureRecord input = record;
    ffgl::TextureRecord* inputs[1] = {&input};
    GLint hostFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &hostFbo);
    const ffgl::ProcessOpenGLStruct gl{1, inputs, static_cast<uint32_t>(hostFbo)};
    return effect.ProcessOpenGL(gl);
}

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

Timing MeasureCopy(HostSide& host, const ffgl::ScreenQuad& quad, int frames) {
    fx::CopyPass copy;
    Require(copy.EnsureCompiled(), "copy program");
    const Timing timing =
        Measure(host, frames, [&](const ffgl::TextureRecord& record, Timing&) { copy.Draw(quad, record.handle); });
    copy.Release();
    return timing;
}

// The iron palette and its lookup as the thermal look has them, in a program that does
// nothing but map the input's luma through it.
std::string IronPaletteText() {
    const std::string_view look = embedded::Resource("shaders/flir.glsl");
    const size_t begin = look.find("const vec3 IRON[");
    const size_t lookup = look.find("vec3 IRON_at", begin);
    const size_t end = look.find("\n}\n", lookup);
    Require(begin != std::string_view::npos && lookup != std::string_view::npos && end != std::string_view::npos,
            "the iron palette in shaders/flir.glsl");
    return std::string(look.substr(begin, end + 3 - begin));
}

// The single-pass iron mapping as a frame of its own.
class IronMapping {
public:
    IronMapping() {
        std::string fragment = ReadBenchFile("FrameBenchIron.glsl");
        const std::string marker = "// iron palette\n";
        const size_t at = fragment.find(marker);
        Require(at != std::string::npos, "palette marker in FrameBenchIron.glsl");
        fragment.replace(at, marker.size(), IronPaletteText());
        Require(program_.Compile(std::string(embedded::Resource("ffgl/gl/InternalVertex.glsl")), fragment),
                "iron mapping program");
    }
    ~IronMapping() { program_.Release(); }
    IronMapping(const IronMapping&) = delete;
    IronMapping& operator=(const IronMapping&) = delete;

    void Draw(const ffgl::ScreenQuad& quad, const ffgl::TextureRecord& record) {
        glUseProgram(program_.Handle());
        program_.SetInt("inputTexture", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, record.handle);
        quad.Draw();
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    }

private:
    ffgl::ShaderProgram program_;
};

Timing MeasureIron(HostSide& host, const ffgl::ScreenQuad& quad, int frames) {
    IronMapping iron;
    return Measure(host, frames, [&](const ffgl::TextureRecord& record, Timing&) { iron.Draw(quad, record); });
}

// Whole frames of an effect as a host runs it, once it draws with its main program variant;
// startFrame runs inside each frame's timing, before the effect is called.
template <class Effect>
Timing MeasureEffect(HostSide& host, Effect& effect, const std::string& name, int frames,
                     const std::function<void(Timing&)>& startFrame) {
    Require(effect.InitGL(ffgl::Viewport{0, 0, host.size.width, host.size.height}) == ffgl::kSuccess, name.c_str());
    const std::string frameFailure = name + " frame";
    int frame = 0;
    const Timing timing = Measure(
        host, frames,
        [&](const ffgl::TextureRecord& record, Timing& t) {
            startFrame(t);
            Require(ProcessFrame(effect, record, frame++) == ffgl::kSuccess, frameFailure.c_str());
        },
        [&] { return effect.Settled(); });
    effect.DeInitGL();
    return timing;
}

Timing MeasureFramework(HostSide& host, int frames) {
    PassThroughEffect effect;
    return MeasureEffect(host, effect, "pass-through", frames, [&](Timing& t) { effect.StartFrame(t); });
}

struct Setting {
    const char* name;
    float value;
};

template <typename Effect>
void Apply(Effect& effect, const std::vector<Setting>& settings) {
    const auto& params = effect.GetParams();
    for (const Setting& setting : settings) {
        const auto param = effect.FindParam(setting.name);
        Require(param != nullptr, setting.name);
        const auto index = std::find(params.begin(), params.end(), param) - params.begin();
        effect.SetFloatParameter(static_cast<uint32_t>(index), setting.value);
    }
}

Timing MeasureFlir(HostSide& host, int frames, const std::vector<Setting>& settings) {
    AnalysisTimed<IMAG_FLIR> effect;
    Apply(effect, settings);
    return MeasureEffect(host, effect, "NX7 FLIR", frames, [&](Timing& t) { effect.StartFrame(t); });
}

// The figure as the person: the scene's background stays below this luma.
constexpr float kFigureLumaKey = 0.45f;
constexpr float kPerson = 1.0f;
constexpr float kLumaKeySource = 1.0f;
constexpr float kAutoMaterial = 1.0f;
constexpr float kSandDustMaterial = 10.0f;
// The frame the goals are set for: the demo scene, Scope "Person", everything else as it comes.
const std::vector<Setting> kGoalSettings = {{"Scope", kPerson}};

struct Ratio {
    double wall = 0.0;
    double cpu = 0.0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0) return 0.0;
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// An effect's frames against the iron mapping's in alternating blocks of kBlockFrames frames,
// so that a machine whose speed drifts during the run (this VM's does, by 10 % and more) slows
// both alike: the median over `rounds` of each round's ratio of block times, and the times.
constexpr int kBlockFrames = 2;
struct Alternation {
    Ratio ratio;
    Timing iron;
    Timing effect;
};
Alternation Alternate(HostSide& host, const DrawFrame& drawIron, const DrawFrame& drawEffect, int rounds) {
    Alternation result;
    int frame = 0;
    std::vector<double> wall, cpu;
    for (int r = 0; r < rounds; ++r) {
        Timing ironBlock, effectBlock;
        for (int i = 0; i < kBlockFrames; ++i) TimeFrame(host, frame++, drawIron, ironBlock);
        for (int i = 0; i < kBlockFrames; ++i) TimeFrame(host, frame++, drawEffect, effectBlock);
        wall.push_back(effectBlock.total / ironBlock.total);
        cpu.push_back(effectBlock.cpu / ironBlock.cpu);
        result.iron.Add(ironBlock);
        result.effect.Add(effectBlock);
    }
    result.ratio = {Median(wall), Median(cpu)};
    return result;
}

// The goal's NX7 FLIR frame against the iron mapping, alternating.
Ratio InterleavedRatio(HostSide& host, const ffgl::ScreenQuad& quad, int rounds) {
    IronMapping iron;
    AnalysisTimed<IMAG_FLIR> flir;
    Apply(flir, kGoalSettings);
    Require(flir.InitGL(ffgl::Viewport{0, 0, host.size.width, host.size.height}) == ffgl::kSuccess, "NX7 FLIR");
    int flirFrame = 0;
    const DrawFrame drawIron = [&](const ffgl::TextureRecord& record, Timing&) { iron.Draw(quad, record); };
    const DrawFrame drawFlir = [&](const ffgl::TextureRecord& record, Timing& t) {
        flir.StartFrame(t);
        Require(ProcessFrame(flir, record, flirFrame++) == ffgl::kSuccess, "NX7 FLIR frame");
    };
    Measure(host, 1, drawFlir, [&] { return flir.Settled(); });  // warm-up
    const Ratio ratio = Alternate(host, drawIron, drawFlir, rounds).ratio;
    flir.DeInitGL();
    return ratio;
}

void Print(const char* name, const Timing& timing, const char* note) {
    std::printf("%-10s %8.1f ms/frame %8.1f CPU ms/frame   %s\n", name, timing.total / timing.frames,
                timing.cpu / timing.frames, note);
}

// An FFGL plugin file driven through its plugMain as a host drives it, without the test host's
// read-back and state checks, which would be timed with the frames.
class LibraryEffect {
public:
    LibraryEffect(const std::string& path, FrameSize size) : plugin_(path) {
        const ffgl::Viewport viewport{0, 0, size.width, size.height};
        const ffgl::Mixed result = plugin_.Entry().CallPointer(ffgl::kInstantiateGL, &viewport);
        Require(!host::PluginEntry::IsFail(result) && result.ptr != nullptr, ("instantiate " + path).c_str());
        instance_ = result.ptr;
    }
    ~LibraryEffect() { plugin_.Entry().CallValue(ffgl::kDeinstantiateGL, 0, instance_); }
    LibraryEffect(const LibraryEffect&) = delete;
    LibraryEffect& operator=(const LibraryEffect&) = delete;

    void Set(const Setting& setting) {
        const ffgl::SetParameterStruct set{plugin_.Parameters().Get(setting.name).index,
                                           ffgl::MixedFromFloat(setting.value)};
        plugin_.Entry().Require(ffgl::kSetParameter, ffgl::MixedFromPtr(&set), instance_, setting.name);
    }
    void Frame(const ffgl::TextureRecord& record, int frame) {
        double seconds = 1.0 + frame * kFrameSeconds;
        plugin_.Entry().Require(ffgl::kSetTime, ffgl::MixedFromPtr(&seconds), instance_, "set time");
        ffgl::TextureRecord input = record;
        ffgl::TextureRecord* inputs[1] = {&input};
        GLint hostFbo = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &hostFbo);
        const ffgl::ProcessOpenGLStruct gl{1, inputs, static_cast<uint32_t>(hostFbo)};
        plugin_.Entry().Require(ffgl::kProcessOpenGL, ffgl::MixedFromPtr(&gl), instance_, "process");
    }

private:
    host::LoadedPlugin plugin_;
    void* instance_ = nullptr;
};

// Warm-up long enough for a plugin file's main program variant, built in the background where it
// cannot be watched from outside, to draw: at least this many seconds of frames.
constexpr double kLibraryWarmUpSeconds = 5.0;

void WarmUp(HostSide& host, const DrawFrame& draw) {
    const Clock::time_point start = Clock::now();
    Timing ignored;
    for (int i = 0; i < kWarmUpFrames || MillisecondsSince(start) < kLibraryWarmUpSeconds * 1000.0; ++i)
        TimeFrame(host, i, draw, ignored);
}

// Two builds of NX7 FLIR, each a plugin file, on the goal's frame in alternating blocks: the second
// against the first.
void PrintCompare(HostSide& host, const std::string& before, const std::string& after, int rounds) {
    LibraryEffect a(before, host.size), b(after, host.size);
    for (const Setting& setting : kGoalSettings) {
        a.Set(setting);
        b.Set(setting);
    }
    int frameA = 0, frameB = 0;
    const DrawFrame drawA = [&](const ffgl::TextureRecord& record, Timing&) { a.Frame(record, frameA++); };
    const DrawFrame drawB = [&](const ffgl::TextureRecord& record, Timing&) { b.Frame(record, frameB++); };
    WarmUp(host, drawA);
    WarmUp(host, drawB);
    const Alternation alternation = Alternate(host, drawA, drawB, rounds);
    std::printf("\nthe whole NX7 FLIR frame at %ux%u, Scope \"Person\", two plugin files in alternating blocks\n",
                host.size.width, host.size.height);
    Print("before", alternation.iron, before.c_str());
    Print("after", alternation.effect, after.c_str());
    std::printf("%-10s %8.3fx          %8.3fx            after / before (median of %d rounds)\n", "",
                alternation.ratio.wall, alternation.ratio.cpu, rounds);
    std::printf("%-10s %8.1f %%          %8.1f %%            saved\n", "", 100.0 * (1.0 - alternation.ratio.wall),
                100.0 * (1.0 - alternation.ratio.cpu));
}

// NX7 Alpha's output as NX7 FLIR's input, as a VJ chains them: both frames timed as one against
// the iron mapping, in alternating blocks.
void PrintChain(HostSide& host, const ffgl::ScreenQuad& quad, int rounds) {
    const ffgl::Viewport viewport{0, 0, host.size.width, host.size.height};
    IronMapping iron;
    matte::AlphaEffect alpha;
    Apply(alpha, {{"Reach", 1.0f}});  // "Near"
    Steady<IMAG_FLIR> flir;
    Apply(flir, kGoalSettings);
    Require(alpha.InitGL(viewport) == ffgl::kSuccess, "NX7 Alpha");
    Require(flir.InitGL(viewport) == ffgl::kSuccess, "NX7 FLIR");
    ffgl::OffscreenTarget between;
    Require(between.Create(GLsizei(host.size.width), GLsizei(host.size.height), GL_RGBA8), "chain target");
    const ffgl::TextureRecord betweenRecord{host.size.width, host.size.height, host.size.width, host.size.height,
                                            between.Texture()};
    int frame = 0;
    const DrawFrame drawIron = [&](const ffgl::TextureRecord& record, Timing&) { iron.Draw(quad, record); };
    const DrawFrame drawChain = [&](const ffgl::TextureRecord& record, Timing&) {
        GLint hostFbo = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &hostFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, between.Fbo());
        glClear(GL_COLOR_BUFFER_BIT);
        Require(ProcessFrame(alpha, record, frame) == ffgl::kSuccess, "NX7 Alpha frame");
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(hostFbo));
        Require(ProcessFrame(flir, betweenRecord, frame++) == ffgl::kSuccess, "NX7 FLIR frame");
    };
    Measure(host, 1, drawChain, [&] { return flir.Settled() && alpha.IsMatting(); });  // warm-up
    const Alternation alternation = Alternate(host, drawIron, drawChain, rounds);
    between.Release();
    flir.DeInitGL();
    alpha.DeInitGL();
    std::printf(
        "\nthe chain NX7 Alpha -> NX7 FLIR (Scope \"Person\") at %ux%u, in alternating blocks with the iron "
        "mapping\n",
        host.size.width, host.size.height);
    Print("iron", alternation.iron, "single-pass iron palette on luma");
    Print("chain", alternation.effect, "NX7 Alpha then NX7 FLIR, one frame of each");
    std::printf("%-10s %8.1fx          %8.1fx            times the iron mapping (median of %d)\n", "",
                alternation.ratio.wall, alternation.ratio.cpu, rounds);
}

// The text glShaderSource is given, its pieces joined.
std::string SourceText(GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    std::string text;
    for (GLsizei i = 0; i < count; ++i)
        text += lengths && lengths[i] >= 0 ? std::string(strings[i], static_cast<size_t>(lengths[i])) : strings[i];
    return text;
}

// ---------------------------------------------------------------- cost table
// What a frame costs, counted while it is drawn: draws (passes), texture reads per output pixel
// (each draw's program's reads per pixel, from its text, times the pixels of its viewport) and
// the memory of the textures drawn into. The draw and delete calls GLEW does not reach are
// wrapped at link time (__wrap_); the others go through GLEW's pointers.
class FrameCounter {
public:
    FrameCounter() { active_ = this; }
    ~FrameCounter() { active_ = nullptr; }
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;

    // Counting is on between StartFrames and StopFrames; targets are collected all along.
    void StartFrames() {
        counting_ = true;
        draws_ = 0;
        readPixels_ = 0.0;
        frames_ = 0;
    }
    void EndFrame() { ++frames_; }
    void StopFrames() { counting_ = false; }
    double Passes() const { return frames_ ? double(draws_) / frames_ : 0.0; }
    double ReadsPerPixel(double outputPixels) const { return frames_ ? readPixels_ / frames_ / outputPixels : 0.0; }
    // Bytes of every texture drawn into since the counter was made that still exists.
    double TargetBytes() const {
        double bytes = 0.0;
        for (GLuint texture : targets_) {
            if (!glIsTexture(texture)) continue;
            GLint width = 0, height = 0, bits = 0;
            glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
            glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
            for (GLenum size : {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE,
                                GL_TEXTURE_DEPTH_SIZE}) {
                GLint channel = 0;
                glGetTextureLevelParameteriv(texture, 0, size, &channel);
                bits += channel;
            }
            bytes += double(width) * height * bits / 8.0;
        }
        return bytes;
    }

    static void Draw() {
        if (active_) active_->OnDraw();
    }
    static void Deleted(GLsizei count, const GLuint* textures) {
        if (!active_) return;
        for (GLsizei i = 0; i < count; ++i) active_->targets_.erase(textures[i]);
    }

private:
    static void GLAPIENTRY DrawInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) {
        Draw();
        active_->drawInstanced_.Original()(mode, first, count, instances);
    }
    static void GLAPIENTRY Attach(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
        if (texture != 0) active_->targets_.insert(texture);
        active_->attach_.Original()(target, attachment, textarget, texture, level);
    }
    static void GLAPIENTRY Source(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
        active_->shaderTexts_[shader] = SourceText(count, strings, lengths);
        active_->shaderSource_.Original()(shader, count, strings, lengths);
    }
    static void GLAPIENTRY AttachShader(GLuint program, GLuint shader) {
        GLint type = 0;
        active_->reads_.erase(program);
        active_->attachShader_.Original()(program, shader);
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        if (type == GL_FRAGMENT_SHADER) active_->fragmentTexts_[program] = active_->shaderTexts_[shader];
    }

    void OnDraw() {
        if (!counting_) return;
        ++draws_;
        GLint program = 0;
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VIEWPORT, viewport);
        readPixels_ += double(ReadsOf(GLuint(program))) * viewport[2] * viewport[3];
    }
    // A program whose loops are bounded by uniforms (one program for passes of several sizes) is
    // counted again at every draw, with their values then; any other once.
    int ReadsOf(GLuint program) {
        const auto known = reads_.find(program);
        if (known != reads_.end()) return known->second;
        bool uniformBound = false;
        const int reads = std::max(0, bench::TextureReadsPerPixel(fragmentTexts_[program], [&](const std::string& e) {
                                       uniformBound = true;
                                       return UniformValue(program, e);
                                   }));
        if (!uniformBound) reads_[program] = reads;
        return reads;
    }
    // An integer uniform, or a component of one ("uIn.z"); -1 when the program has none such.
    static long UniformValue(GLuint program, const std::string& expression) {
        const size_t dot = expression.find('.');
        const std::string name = expression.substr(0, dot);
        const std::string component = dot == std::string::npos ? "x" : expression.substr(dot + 1);
        const GLint location = glGetUniformLocation(program, name.c_str());
        const size_t index = std::string("xyzw").find(component);
        if (location < 0 || component.size() != 1 || index == std::string::npos) return -1;
        GLint values[4] = {0, 0, 0, 0};
        glGetUniformiv(program, location, values);
        return values[index];
    }

    static FrameCounter* active_;
    GlewHook<PFNGLDRAWARRAYSINSTANCEDPROC> drawInstanced_{__glewDrawArraysInstanced, &DrawInstanced};
    GlewHook<PFNGLFRAMEBUFFERTEXTURE2DPROC> attach_{__glewFramebufferTexture2D, &Attach};
    GlewHook<PFNGLSHADERSOURCEPROC> shaderSource_{__glewShaderSource, &Source};
    GlewHook<PFNGLATTACHSHADERPROC> attachShader_{__glewAttachShader, &AttachShader};
    std::map<GLuint, std::string> shaderTexts_;
    std::map<GLuint, std::string> fragmentTexts_;
    std::map<GLuint, int> reads_;
    std::set<GLuint> targets_;
    bool counting_ = false;
    long draws_ = 0;
    double readPixels_ = 0.0;
    int frames_ = 0;
};

FrameCounter* FrameCounter::active_ = nullptr;

// A plugin of the cost table, built in this process, settled on its main program variant.
std::unique_ptr<CFFGLPlugin> MakeCostPlugin(const std::string& name) {
    if (name == "NX7 FLIR") return std::make_unique<Steady<IMAG_FLIR>>();
    if (name == "NX7 Alpha") return std::make_unique<matte::AlphaEffect>();
    throw std::runtime_error("no plugin " + name + " in this bench");
}

// NX7 FLIR once its program variant is in use, NX7 Alpha once its network is built.
bool Settled(CFFGLPlugin& plugin) {
    if (const auto* alpha = dynamic_cast<matte::AlphaEffect*>(&plugin)) return alpha->IsMatting();
    const auto* flir = dynamic_cast<Steady<IMAG_FLIR>*>(&plugin);
    return !flir || flir->Settled();
}

// Sets a parameter as the render tool would: an option by its label, a file by its path (relative
// ones from the source folder), anything else by its number.
void ApplyCost(CFFGLPlugin& plugin, const std::vector<bench::CostSetting>& settings) {
    auto& effect = static_cast<ffglqs::Plugin&>(plugin);
    const auto& params = effect.GetParams();
    for (const bench::CostSetting& setting : settings) {
        const auto param = effect.FindParam(setting.param);
        Require(param != nullptr, setting.param.c_str());
        const auto index = static_cast<uint32_t>(std::find(params.begin(), params.end(), param) - params.begin());
        if (param->HoldsText()) {
            const std::string path = setting.value.empty() || setting.value[0] == '/'
                                         ? setting.value
                                         : std::string(NX7_SOURCE_DIR) + "/" + setting.value;
            Require(plugin.SetTextParameter(index, path.c_str()) == ffgl::kSuccess, setting.param.c_str());
            continue;
        }
        float value = 0.0f;
        if (const auto* option = dynamic_cast<const ffglqs::ParamOption*>(param.get())) {
            const auto& elements = option->GetElements();
            const auto found = std::find_if(elements.begin(), elements.end(),
                                            [&](const auto& element) { return element.name == setting.value; });
            Require(found != elements.end(), (setting.param + " " + setting.value).c_str());
            value = float(found - elements.begin());
        } else {
            value = std::stof(setting.value);
        }
        plugin.SetFloatParameter(index, value);
    }
}

// One instance of a cost table plugin with its settings, warmed up.
class CostCase {
public:
    CostCase(HostSide& host, const bench::CostPlugin& table, const bench::CostRow* row)
        : plugin_(MakeCostPlugin(table.name)) {
        ApplyCost(*plugin_, table.plain);
        if (row) ApplyCost(*plugin_, row->settings);
        Require(plugin_->InitGL(ffgl::Viewport{0, 0, host.size.width, host.size.height}) == ffgl::kSuccess,
                table.name.c_str());
        Measure(host, 1, Draw(), [this] { return Settled(*plugin_); });
    }
    ~CostCase() { plugin_->DeInitGL(); }
    CostCase(const CostCase&) = delete;
    CostCase& operator=(const CostCase&) = delete;

    DrawFrame Draw() {
        return [this](const ffgl::TextureRecord& record, Timing&) {
            Require(ProcessFrame(*plugin_, record, frame_++) == ffgl::kSuccess, "cost table frame");
        };
    }

private:
    std::unique_ptr<CFFGLPlugin> plugin_;
    int frame_ = 0;
};

struct CostFigures {
    double ratio = 0.0;  // process CPU time against the plain frame's
    double passes = 0.0;
    double reads = 0.0;
    double megabytes = 0.0;
};

// Frames counted per case: enough for NX7 Alpha's network at its longest interval in the table.
constexpr int kCountedFrames = 4;

// The structure of one case, alone in the process (the shared targets are its own), counted
// from its creation to its last frame.
CostFigures CountCase(HostSide& host, const bench::CostPlugin& table, const bench::CostRow* row) {
    FrameCounter counter;
    CostFigures figures;
    CostCase c(host, table, row);
    const DrawFrame draw = c.Draw();
    counter.StartFrames();
    Timing ignored;
    for (int i = 0; i < kCountedFrames; ++i) {
        TimeFrame(host, i, draw, ignored);
        counter.EndFrame();
    }
    counter.StopFrames();
    figures.passes = counter.Passes();
    figures.reads = counter.ReadsPerPixel(double(host.size.width) * host.size.height);
    figures.megabytes = counter.TargetBytes() / (1024.0 * 1024.0);
    return figures;
}

// Each feature against the plain frame, in alternating blocks of one frame: the median ratio of
// their process CPU times (the wall clock on a shared machine moves more).
double TimeAgainstPlain(HostSide& host, CostCase& plain, CostCase& feature, int rounds) {
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        Timing a, b;
        TimeFrame(host, 2 * r, plain.Draw(), a);
        TimeFrame(host, 2 * r + 1, feature.Draw(), b);
        ratios.push_back(b.cpu / a.cpu);
    }
    return Median(ratios);
}

// The cost table: per plugin the plain frame and every feature, at 1920 x 1080 and 3840 x 2160,
// as a Markdown table between the guide's marker lines (scripts/docs-costs.sh puts it there).
// With `countOnly` nothing is timed and only 1920 x 1080 is counted, leaving the ratio and 4K
// columns empty: what the suite checks the guide's copy against in a minute or two.
void PrintCosts(int rounds, bool countOnly, const std::string& onlyPlugin) {
    const std::vector<FrameSize> sizes =
        countOnly ? std::vector<FrameSize>{kFullHd} : std::vector<FrameSize>{kFullHd, kUltraHd};
    for (const bench::CostPlugin& table : bench::CostPlugins()) {
        if (!onlyPlugin.empty() && table.name != onlyPlugin) continue;
        std::vector<const bench::CostRow*> rows = {nullptr};
        for (const bench::CostRow& row : table.rows) rows.push_back(&row);
        std::vector<std::array<CostFigures, 2>> figures(rows.size());
        for (size_t s = 0; s < sizes.size(); ++s) {
            HostSide host(sizes[s]);
            for (size_t r = 0; r < rows.size(); ++r) {
                figures[r][s] = CountCase(host, table, rows[r]);
                std::fprintf(stderr, "%s %ux%u %s counted\n", table.name.c_str(), sizes[s].width, sizes[s].height,
                             rows[r] ? rows[r]->feature.c_str() : "plain");
            }
            if (countOnly) continue;
            CostCase plain(host, table, nullptr);
            figures[0][s].ratio = 1.0;
            for (size_t r = 1; r < rows.size(); ++r) {
                CostCase feature(host, table, rows[r]);
                figures[r][s].ratio = TimeAgainstPlain(host, plain, feature, rounds);
                std::fprintf(stderr, "%s %ux%u %s timed: %.2f\n", table.name.c_str(), sizes[s].width, sizes[s].height,
                             rows[r]->feature.c_str(), figures[r][s].ratio);
            }
        }
        std::printf("<!-- begin costs: %s -->\n", table.name.c_str());
        std::printf(
            "| %s | frame, 1080p | frame, 4K | passes | reads per pixel | target memory, 1080p | "
            "target memory, 4K |\n",
            table.name.c_str());
        std::printf("|---|---|---|---|---|---|---|\n");
        for (size_t r = 0; r < rows.size(); ++r) {
            const auto measured = [&](const char* format, double value) {
                char text[32] = "";
                if (!countOnly) std::snprintf(text, sizeof text, format, value);
                return std::string(text);
            };
            std::printf(
                "| %s | %s | %s | %.0f | %.1f | %.0f MB | %s |\n", rows[r] ? rows[r]->feature.c_str() : "plain frame",
                measured("%.2f\303\227", figures[r][0].ratio).c_str(),
                measured("%.2f\303\227", figures[r][1].ratio).c_str(), figures[r][0].passes, figures[r][0].reads,
                figures[r][0].megabytes, measured("%.0f MB", figures[r][1].megabytes).c_str());
        }
        std::printf("<!-- end costs: %s -->\n", table.name.c_str());
    }
}

// A pass the stage clock knows by the GLSL resource its program was built from.
struct StagePass {
    const char* resource;
    const char* stage;
};

// Books the time of a frame to its stages. Every glUseProgram call of the code under test
// (reached through GLEW's shared function pointers, swapped for the clock's lifetime) finishes
// the GPU and books the time since the previous booking to the running stage. Binding the
// program of a known pass switches the stage to that pass; the effect's own program, which the
// passes bind back when they end, leaves it as it is, so the work between passes counts to the
// pass before. Mark() names the rest of the frame. Programs are told apart by the fragment
// text they were compiled from, which the clock sees go by (it must exist before GL set-up).
class StageClock {
public:
    // `main` names the effect's own program, which the host sets up before each frame.
    StageClock(std::vector<StagePass> passes, const char* main) : passes_(std::move(passes)), main_(main) {
        active_ = this;
    }
    ~StageClock() { active_ = nullptr; }
    StageClock(const StageClock&) = delete;
    StageClock& operator=(const StageClock&) = delete;

    void StartFrame() {
        glFinish();
        mark_ = Clock::now();
        cpuMark_ = ProcessCpuMilliseconds();
        stage_ = main_;  // the host's set-up of the effect program before the frame
    }
    void Mark(const char* stage) {
        Book();
        stage_ = stage;
    }
    void EndFrame() {
        Book();
        ++frames_;
    }
    void Reset() {
        totals_.clear();
        cpuTotals_.clear();
        frames_ = 0;
    }
    // Mean per frame, on the wall clock or (cpu) in process CPU time.
    double Milliseconds(const std::string& stage, bool cpu) const {
        const std::map<std::string, double>& totals = cpu ? cpuTotals_ : totals_;
        const auto it = totals.find(stage);
        return it == totals.end() || frames_ == 0 ? 0.0 : it->second / frames_;
    }

private:
    static void GLAPIENTRY Use(GLuint program) { active_->OnUse(program); }
    static void GLAPIENTRY Source(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
        active_->shaderTexts_[shader] = SourceText(count, strings, lengths);
        active_->shaderSource_.Original()(shader, count, strings, lengths);
    }
    static void GLAPIENTRY Attach(GLuint program, GLuint shader) {
        active_->stages_.erase(program);
        active_->programTexts_[program] += active_->shaderTexts_[shader];
        active_->attachShader_.Original()(program, shader);
    }

    void OnUse(GLuint program) {
        Book();
        const std::string& stage = StageOf(program);
        if (!stage.empty()) stage_ = stage;
        useProgram_.Original()(program);
    }

    void Book() {
        glFinish();
        const Clock::time_point now = Clock::now();
        const double cpu = ProcessCpuMilliseconds();
        totals_[stage_] += std::chrono::duration<double, std::milli>(now - mark_).count();
        cpuTotals_[stage_] += cpu - cpuMark_;
        mark_ = now;
        cpuMark_ = cpu;
    }

    // The pass whose text the program was built from, or empty.
    const std::string& StageOf(GLuint program) {
        static const std::string kNone;
        if (program == 0) return kNone;
        const auto known = stages_.find(program);
        if (known != stages_.end()) return known->second;
        std::string& stage = stages_[program];
        const std::string& text = programTexts_[program];
        for (const StagePass& pass : passes_) {
            const std::string_view resource = embedded::Resource(pass.resource);
            // The header line after #version tells the passes apart.
            const size_t begin = resource.find('\n') + 1;
            const std::string_view header = resource.substr(begin, resource.find('\n', begin) - begin);
            if (!header.empty() && text.find(header) != std::string::npos) stage = pass.stage;
        }
        return stage;
    }

    static StageClock* active_;
    GlewHook<PFNGLUSEPROGRAMPROC> useProgram_{__glewUseProgram, &Use};
    GlewHook<PFNGLSHADERSOURCEPROC> shaderSource_{__glewShaderSource, &Source};
    GlewHook<PFNGLATTACHSHADERPROC> attachShader_{__glewAttachShader, &Attach};
    std::map<GLuint, std::string> shaderTexts_;
    std::map<GLuint, std::string> programTexts_;
    std::map<GLuint, std::string> stages_;
    std::map<std::string, double> totals_;
    std::map<std::string, double> cpuTotals_;
    std::vector<StagePass> passes_;
    std::string main_;
    std::string stage_ = main_;
    Clock::time_point mark_ = Clock::now();
    double cpuMark_ = 0.0;
    int frames_ = 0;
};

StageClock* StageClock::active_ = nullptr;

// The NX7 FLIR frame's stages in frame order; the analysis stages come first.
constexpr const char* kFlirStages[] = {"stabilise", "mask",    "blur",     "smoothing", "motion",
                                       "physics",   "inertia", "tracking", "layers",    "main"};
constexpr int kFlirAnalysisStages = 8;
const std::vector<StagePass> kFlirPasses = {
    {"framework/fields/EdgeStabilisationPass.glsl", "stabilise"},
    {"framework/fields/MotionRevealPass.glsl", "stabilise"},
    {"framework/fields/MaskPass.glsl", "mask"},
    {"framework/fields/BlurPass.glsl", "blur"},
    {"framework/fields/FieldSmoothingPass.glsl", "smoothing"},
    {"framework/fields/MotionPass.glsl", "motion"},
    {"framework/fields/PhysicsPass.glsl", "physics"},
    {"framework/fields/FlowDifferences.glsl", "physics"},
    {"framework/fields/InertiaPass.glsl", "inertia"},
    {"tracking/CellMeansPass.glsl", "tracking"},
};

// The NX7 FLIR effect with its tracking hook and the drawing of its HUD layers (static HUD,
// tracked bodies, just before the main draw) marked on the stage clock.
class StagedFlir : public Steady<IMAG_FLIR> {
public:
    explicit StagedFlir(StageClock& clock) : clock_(clock) {}

protected:
    void FieldsReady() override {
        clock_.Mark("tracking");
        Steady<IMAG_FLIR>::FieldsReady();
        clock_.Mark("main");
    }
    void SetDrawUniforms() override {
        clock_.Mark("layers");
        Steady<IMAG_FLIR>::SetDrawUniforms();
        clock_.Mark("main");
    }

private:
    StageClock& clock_;
};

struct StageTimes {
    double wall = 0.0;
    double cpu = 0.0;
};

// Mean ms per stage of the goal's NX7 FLIR frame at the host's size.
std::map<std::string, StageTimes> MeasureStages(HostSide& host, int frames) {
    StageClock clock(kFlirPasses, "main");
    StagedFlir effect(clock);
    Apply(effect, kGoalSettings);
    Require(effect.InitGL(ffgl::Viewport{0, 0, host.size.width, host.size.height}) == ffgl::kSuccess, "staged");
    int warmUp = 0;
    for (int i = 0; i < warmUp + frames; ++i) {
        const bool warming = warmUp < kWarmUpFrames || (!effect.Settled() && warmUp < kMaxWarmUpFrames);
        if (warming) ++warmUp;
        const ffgl::TextureRecord record = host.Frame(i);
        clock.StartFrame();
        Require(ProcessFrame(effect, record, i) == ffgl::kSuccess, "staged frame");
        clock.EndFrame();
        if (warming) clock.Reset();
    }
    effect.DeInitGL();
    std::map<std::string, StageTimes> stages;
    for (const char* stage : kFlirStages)
        stages[stage] = {clock.Milliseconds(stage, false), clock.Milliseconds(stage, true)};
    return stages;
}

void PrintStages(int frames) {
    const FrameSize sizes[] = {kFullHd, kUltraHd};
    std::vector<std::map<std::string, StageTimes>> columns;
    for (const FrameSize size : sizes) {
        HostSide host(size);
        columns.push_back(MeasureStages(host, frames));
    }
    std::printf("\nstages of the \"flir\" frame, ms/frame (wall clock, process CPU), each pass on its own\n");
    std::printf("%-10s %10ux%-5u %-6s %6ux%-5u %s\n", "stage", kFullHd.width, kFullHd.height, "CPU", kUltraHd.width,
                kUltraHd.height, "CPU");
    StageTimes analysis[2], frame[2];
    const auto printRow = [](const char* name, const StageTimes* row, const char* note) {
        std::printf("%-10s %12.1f %8.1f %12.1f %8.1f%s\n", name, row[0].wall, row[0].cpu, row[1].wall, row[1].cpu,
                    note);
    };
    for (int s = 0; s < static_cast<int>(std::size(kFlirStages)); ++s) {
        const char* stage = kFlirStages[s];
        const StageTimes row[2] = {columns[0][stage], columns[1][stage]};
        printRow(stage, row, "");
        for (int c = 0; c < 2; ++c) {
            if (s < kFlirAnalysisStages) {
                analysis[c].wall += row[c].wall;
                analysis[c].cpu += row[c].cpu;
            }
            frame[c].wall += row[c].wall;
            frame[c].cpu += row[c].cpu;
        }
    }
    printRow("analysis", analysis, "   stabilise through tracking");
    printRow("frame", frame, "   all stages");
    std::printf("%-10s %11.0f%% %7.0f%% %11.0f%% %7.0f%%   analysis share of the frame\n", "share",
                100.0 * analysis[0].wall / frame[0].wall, 100.0 * analysis[0].cpu / frame[0].cpu,
                100.0 * analysis[1].wall / frame[1].wall, 100.0 * analysis[1].cpu / frame[1].cpu);
}

// NX7 Alpha's stages in frame order: the picture scaled to the model's input, the network's
// operator groups (its squeeze-and-excite convolutions count as "conv" here), "Whole Body"'s
// own passes (keeping each run's result, the composite and the people map), the matte's
// smoothing, the refinement's guide and coefficients on the matte's grid, and "output", the effect's own
// program, which evaluates the refinement against the picture at the output size (and the
// moments between passes, when they bind it back).
constexpr const char* kAlphaStages[] = {"model input", "conv",  "depthwise", "SE/pool",    "elementwise", "resize",
                                        "transposed",  "crops", "smoothing", "refinement", "output"};
const std::vector<StagePass> kAlphaPasses = {
    {"matte/ModelInputPass.glsl", "model input"},
    {"matte/RefinementGuidePass.glsl", "refinement"},
    {"network/NetConv.glsl", "conv"},
    {"network/NetDepthwise.glsl", "depthwise"},
    {"network/NetPool.glsl", "SE/pool"},
    {"network/NetElementwise.glsl", "elementwise"},
    {"network/NetActivation.glsl", "elementwise"},
    {"network/NetResize.glsl", "resize"},
    {"network/NetTransposeConv.glsl", "transposed"},
    {"network/NetDepthToSpace.glsl", "transposed"},
    {"matte/CropStorePass.glsl", "crops"},
    {"matte/CropCompositePass.glsl", "crops"},
    {"matte/PeopleMapPass.glsl", "crops"},
    {"matte/MatteSmoothingPass.glsl", "smoothing"},
    {"matte/GuidedRowSumsPass.glsl", "refinement"},
    {"matte/GuidedCoefficientsPass.glsl", "refinement"},
    {"matte/MatteOutput.glsl", "output"},
};

// The whole NX7 Alpha frame (the general model every frame) at the host's size against the
// iron mapping, in alternating blocks as for NX7 FLIR, for each `Reach`, then each of the
// default's stages on its own.
void PrintAlpha(HostSide& host, const ffgl::ScreenQuad& quad, int frames) {
    const ffgl::Viewport viewport{0, 0, host.size.width, host.size.height};
    {
        const char* cache = std::getenv("MESA_SHADER_CACHE_DISABLE");
        const Clock::time_point start = Clock::now();
        matte::AlphaEffect alpha;
        Require(alpha.InitGL(viewport) == ffgl::kSuccess, "NX7 Alpha");
        const double setUp = MillisecondsSince(start);
        double longest = 0.0;
        int frame = 0;
        constexpr int kMaxBuildFrames = 2000;
        for (; frame < kMaxBuildFrames && !alpha.IsMatting(); ++frame) {
            Timing t;
            TimeFrame(
                host, frame,
                [&](const ffgl::TextureRecord& record, Timing&) {
                    Require(ProcessFrame(alpha, record, frame) == ffgl::kSuccess, "NX7 Alpha frame");
                },
                t);
            longest = std::max(longest, t.total);
        }
        Timing first;
        TimeFrame(
            host, frame,
            [&](const ffgl::TextureRecord& record, Timing&) {
                Require(ProcessFrame(alpha, record, frame) == ffgl::kSuccess, "NX7 Alpha frame");
            },
            first);
        std::printf(
            "\nfirst matte of NX7 Alpha at %ux%u (shader cache %s): %.0f ms after adding it (GL set-up "
            "%.0f ms, %d frames building the network, the longest %.0f ms, the first matted frame %.0f ms)\n",
            host.size.width, host.size.height,
            cache && std::string(cache) == "true" ? "disabled" : "as the driver keeps it", MillisecondsSince(start),
            setUp, frame, longest, first.total);
        alpha.DeInitGL();
    }
    const struct {
        const char* name;
        const char* note;
        std::vector<Setting> settings;
    } cases[] = {{"near", "Reach \"Near\"", {{"Reach", 1.0f}}},
                 {"whole 1", "Reach \"Whole Body\", People 1", {{"Reach", 0.0f}, {"People", 1.0f}}},
                 {"whole 3", "Reach \"Whole Body\", People 3", {{"Reach", 0.0f}, {"People", 3.0f}}}};
    std::printf("\nthe whole NX7 Alpha frame at %ux%u, in alternating blocks with the iron mapping\n", host.size.width,
                host.size.height);
    double nearWall = 0.0, nearCpu = 0.0;
    for (const auto& c : cases) {
        IronMapping iron;
        matte::AlphaEffect alpha;
        Apply(alpha, c.settings);
        Require(alpha.InitGL(viewport) == ffgl::kSuccess, "NX7 Alpha");
        int alphaFrame = 0;
        const DrawFrame drawIron = [&](const ffgl::TextureRecord& record, Timing&) { iron.Draw(quad, record); };
        const DrawFrame drawAlpha = [&](const ffgl::TextureRecord& record, Timing&) {
            Require(ProcessFrame(alpha, record, alphaFrame++) == ffgl::kSuccess, "NX7 Alpha frame");
        };
        Measure(host, 1, drawAlpha, [&] { return alpha.IsMatting(); });  // warm-up: the network built
        const Alternation alternation = Alternate(host, drawIron, drawAlpha, frames);
        alpha.DeInitGL();
        if (nearWall == 0.0) {
            nearWall = alternation.ratio.wall;
            nearCpu = alternation.ratio.cpu;
            Print("iron", alternation.iron, "single-pass iron palette on luma");
        }
        Print(c.name, alternation.effect, c.note);
        std::printf(
            "%-10s %8.1fx          %8.1fx            times the iron mapping (median of %d); %.2fx / %.2fx "
            "\"Near\"\n",
            "", alternation.ratio.wall, alternation.ratio.cpu, frames, alternation.ratio.wall / nearWall,
            alternation.ratio.cpu / nearCpu);
    }

    StageClock clock(kAlphaPasses, "output");
    matte::AlphaEffect staged;
    Require(staged.InitGL(viewport) == ffgl::kSuccess, "staged NX7 Alpha");
    int built = 0;
    for (; built < kMaxWarmUpFrames && !staged.IsMatting(); ++built) {
        Require(ProcessFrame(staged, host.Frame(built), built) == ffgl::kSuccess, "staged NX7 Alpha frame");
    }
    for (int i = 0; i < kWarmUpFrames + frames; ++i) {
        const ffgl::TextureRecord record = host.Frame(i);
        clock.StartFrame();
        Require(ProcessFrame(staged, record, built + i) == ffgl::kSuccess, "staged NX7 Alpha frame");
        clock.EndFrame();
        if (i < kWarmUpFrames) clock.Reset();
    }
    staged.DeInitGL();
    std::printf("\nstages of the NX7 Alpha frame, ms/frame (wall clock, process CPU), each pass on its own\n");
    for (const char* stage : kAlphaStages)
        std::printf("%-12s %8.1f %8.1f\n", stage, clock.Milliseconds(stage, false), clock.Milliseconds(stage, true));
}

void PrintShapes(int frames) {
    std::printf("\nthe whole \"flir\" frame of tall strips and of the square of the same long side\n");
    const FrameSize shapes[] = {{1200, 1200}, {32, 1200}, {8192, 8192}, {16, 8192}};
    for (const FrameSize& size : shapes) {
        HostSide host(size);
        const Timing timing = MeasureFlir(host, frames, kGoalSettings);
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        std::printf("%-10s %8.1f ms/frame %8.1f CPU ms/frame\n", name.c_str(), timing.total / timing.frames,
                    timing.cpu / timing.frames);
    }
}

// The operator group a pass of the network belongs to in the network table: the squeeze and
// excite blocks' pools, their convolutions on one value per channel and the products with one
// value per channel are "SE/pool".
const char* NetworkGroup(const NetworkGraph& graph, const NetOperator& op) {
    const auto spatial = [&](int tensor) {
        const std::array<int, 4>& shape = graph.tensors[static_cast<size_t>(tensor)].shape;
        return shape[1] * shape[2];
    };
    switch (op.kind) {
        case NetOpKind::Conv2D:
            return spatial(op.inputs[0]) == 1 ? "SE/pool" : "conv";
        case NetOpKind::DepthwiseConv2D:
            return "depthwise";
        case NetOpKind::AveragePool2D:
        case NetOpKind::Mean:
            return "SE/pool";
        case NetOpKind::ResizeBilinear:
            return "resize";
        case NetOpKind::TransposeConvBias:
        case NetOpKind::DepthToSpace:
            return "transposed";
        case NetOpKind::Mul:
            return spatial(op.inputs[1]) == 1 ? "SE/pool" : "elementwise";
        default:
            return "elementwise";
    }
}

// Times `run` from a finished GPU to a finished GPU into `target`.
void TimeRun(const std::function<void()>& run, Timing& target) {
    glFinish();
    const Clock::time_point start = Clock::now();
    const double cpuStart = ProcessCpuMilliseconds();
    run();
    glFinish();
    target.total += MillisecondsSince(start);
    target.cpu += ProcessCpuMilliseconds() - cpuStart;
    ++target.frames;
}

void PrintNetwork(HostSide& host, const ffgl::ScreenQuad& quad, int frames) {
    const struct {
        SegmentationModel model;
        const char* name;
    } models[] = {{SegmentationModel::General, "general"}, {SegmentationModel::Landscape, "landscape"}};
    IronMapping iron;
    const DrawFrame drawIron = [&](const ffgl::TextureRecord& record, Timing&) { iron.Draw(quad, record); };
    std::vector<std::map<std::string, Timing>> groups;
    std::vector<std::string> order;
    for (const auto& m : models) {
        const std::string_view bytes = EmbeddedModel(m.model);
        std::string error;
        const std::optional<NetworkGraph> read =
            ReadTfliteModel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
        Require(read.has_value(), "the embedded model");
        // The passes' operators are those of the graph the GPU runs.
        const NetworkGraph graph = net::GraphForGpu(*read);
        net::GpuNetwork network;
        Require(network.Prepare(graph), "the network's GPU passes");
        const FrameSize inputSize{static_cast<uint32_t>(network.InputWidth()),
                                  static_cast<uint32_t>(network.InputHeight())};
        host::HostTexture input(inputSize.width, inputSize.height);
        input.Upload(Scene(inputSize, 0));
        const GLuint inputTexture = input.Record().handle;

        // The whole run and the iron mapping in alternation, so both see the same machine speed.
        Timing ironTiming, whole, ignored;
        for (int i = 0; i < kWarmUpFrames; ++i) TimeRun([&] { network.Run(inputTexture); }, ignored);
        for (int i = 0; i < frames; ++i) {
            TimeFrame(host, i, drawIron, ironTiming);
            TimeRun([&] { network.Run(inputTexture); }, whole);
        }
        std::printf("\n%s model, input %u x %u, %zu passes, %zu distinct programs\n", m.name, inputSize.width,
                    inputSize.height, network.PassCount(), network.ProgramCount());
        Print("iron", ironTiming, "single-pass iron palette on luma, 1920 x 1080");
        Print("network", whole, "the whole network at the model's size");
        std::printf("%-10s %8.2fx          %8.2fx            the network, times the iron mapping\n", "",
                    whole.total / ironTiming.total, whole.cpu / ironTiming.cpu);

        std::map<std::string, Timing> byGroup;
        for (int i = 0; i < frames; ++i) {
            for (size_t pass = 0; pass < network.PassCount(); ++pass) {
                const std::string group = NetworkGroup(graph, network.PassOperator(pass));
                if (std::find(order.begin(), order.end(), group) == order.end()) order.push_back(group);
                TimeRun([&] { network.RunPasses(inputTexture, pass, pass + 1); }, byGroup[group]);
            }
        }
        groups.push_back(byGroup);
        network.Release();
    }
    std::printf("\nnetwork operator groups, ms per run (wall clock, process CPU), each pass on its own\n");
    std::printf("%-12s %8s %8s %6s %10s %8s %6s\n", "group", "general", "CPU", "passes", "landscape", "CPU", "passes");
    Timing sums[2];
    for (const std::string& group : order) {
        std::printf("%-12s", group.c_str());
        for (size_t m = 0; m < groups.size(); ++m) {
            const Timing& t = groups[m][group];
            std::printf(" %8.2f %8.2f %6d%s", t.total / frames, t.cpu / frames, t.frames / frames, m == 0 ? "  " : "");
            sums[m].total += t.total;
            sums[m].cpu += t.cpu;
        }
        std::printf("\n");
    }
    std::printf("%-12s %8.2f %8.2f %6s   %8.2f %8.2f\n", "all passes", sums[0].total / frames, sums[0].cpu / frames, "",
                sums[1].total / frames, sums[1].cpu / frames);
}

}  // namespace

// The core draw and delete calls, which GLEW does not reach, are wrapped at link time for the
// cost table's counter.
extern "C" {
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glDeleteTextures(GLsizei count, const GLuint* textures);
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    FrameCounter::Draw();
    __real_glDrawArrays(mode, first, count);
}
void __wrap_glDeleteTextures(GLsizei count, const GLuint* textures) {
    FrameCounter::Deleted(count, textures);
    __real_glDeleteTextures(count, textures);
}
}

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string only = argc > 2 ? argv[2] : "";
    try {
        host::EglContext context;
        Require(ffgl::InitGlewOnce(), "GL entry points");
        std::printf("%s, %s; %u x %u, %d frames per case\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)), kFullHd.width, kFullHd.height, frames);
        if (only == "stages") {
            PrintStages(frames);
            return 0;
        }
        if (only == "costs" || only == "counts") {
            PrintCosts(frames, only == "counts", argc > 3 ? argv[3] : "");
            return 0;
        }
        if (only == "shapes") {
            PrintShapes(frames);
            return 0;
        }
        HostSide host(kFullHd);
        ffgl::ScreenQuad quad;
        Require(quad.Initialise(), "screen quad");
        if (only == "network") {
            PrintNetwork(host, quad, frames);
            quad.Release();
            return 0;
        }
        if (only == "alpha") {
            PrintAlpha(host, quad, frames);
            quad.Release();
            return 0;
        }
        if (only == "chain") {
            PrintChain(host, quad, frames);
            quad.Release();
            return 0;
        }
        if (only == "compare") {
            Require(argc > 4, "compare needs two plugin files: the build before and the build after");
            PrintCompare(host, argv[3], argv[4], frames);
            quad.Release();
            return 0;
        }

        Print("copy", MeasureCopy(host, quad, frames), "plain copy pass");
        const Timing iron = MeasureIron(host, quad, frames);
        Print("iron", iron, "single-pass iron palette on luma");
        const Timing framework = MeasureFramework(host, frames);
        Timing analysis;
        analysis.total = framework.part;
        analysis.cpu = framework.partCpu;
        analysis.frames = framework.frames;
        Print("analysis", analysis, "stabilisation, mask, blurs, smoothing, motion, physics");
        Print("framework", framework, "whole framework frame, main pass a plain copy");
        const Timing flir = MeasureFlir(host, frames, kGoalSettings);
        Print("flir", flir, "whole NX7 FLIR frame, Scope \"Person\", defaults");
        std::printf("%-10s %8.1f ms/frame %8.1f CPU ms/frame   its analysis passes: %.0f %% (CPU %.0f %%)\n", "",
                    flir.part / flir.frames, flir.partCpu / flir.frames, 100.0 * flir.part / flir.total,
                    100.0 * flir.partCpu / flir.cpu);
        std::printf("%-10s %8.1fx          %8.1fx            the whole frame, times the iron mapping\n", "",
                    flir.total / iron.total, flir.cpu / iron.cpu);
        const Ratio interleaved = InterleavedRatio(host, quad, frames);
        std::printf("%-10s %8.1fx          %8.1fx            the same, measured in alternating blocks (median of %d)\n",
                    "", interleaved.wall, interleaved.cpu, frames);
        const Timing off = MeasureFlir(
            host, frames, {{"Scope", kPerson}, {"Mask_Source", kLumaKeySource}, {"Luma_Key", kFigureLumaKey}});
        Print("no debris", off, "NX7 FLIR on the moving figure, debris off");
        const struct {
            const char* name;
            float material;
            const char* note;
        } materials[] = {{"gas fire", kAutoMaterial, "the same with debris on: \"Auto\" (gas and fire), Debris 1"},
                         {"sand dust", kSandDustMaterial, "the same with debris on: \"Sand Dust\", Debris 1"}};
        for (const auto& m : materials) {
            const Timing on = MeasureFlir(host, frames,
                                          {{"Scope", kPerson},
                                           {"Mask_Source", kLumaKeySource},
                                           {"Luma_Key", kFigureLumaKey},
                                           {"Material", m.material},
                                           {"Debris", 1.0f}});
            Print(m.name, on, m.note);
            std::printf("%-10s %8.1f ms/frame   %.2fx the frame without debris\n", "",
                        on.total / on.frames - off.total / off.frames,
                        (on.total / on.frames) / (off.total / off.frames));
        }
        quad.Release();
        PrintStages(frames);
        PrintShapes(frames);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nx7_frame_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
