// GPU cost of one frame at 1920 x 1080 on the headless EGL context, in milliseconds per frame:
//   copy      a plain copy of the input into the host framebuffer (the floor of any frame)
//   iron      a single-pass thermal mapping: the look's iron palette on luma, nothing else
//   analysis  the framework's passes before the main pass (input stabilisation, mask field,
//             blurs, smoothing, motion, physics), timed up to the FieldsReady hook
//   framework a whole framework frame whose main pass is a plain copy
//   flir      the whole NX7 FLIR frame
//   no debris the whole NX7 FLIR frame on the figure (Scope "Person", luma key), debris off
//   gas fire  the same with debris on: its own material ("Auto", gas and fire clouds) at Debris 1
//   sand dust the same with "Sand Dust" at Debris 1
// Each frame is timed on the CPU clock from a finished GPU (glFinish) to a finished GPU, so
// the figures are what the frame costs the host; nothing is timed by the plugin itself.
//
// Usage: nx7_frame_bench [frames]   (default 20, after 3 warm-up frames per case)
#include "embedded/EmbeddedResource.h"
#include "ffgl/gl/GlewLoader.h"
#include "ffgl/gl/ScreenQuad.h"
#include "ffgl/gl/ShaderProgram.h"
#include "framework/CopyPass.h"
#include "framework/FXBase.h"
#include "host/EglContext.h"
#include "host/HostTexture.h"
#include "host/OutputFramebuffer.h"
#include "host/Picture.h"
#include "plugin/IMAG_FLIR.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kWarmUpFrames = 3;  // shader compilation happens on first use
constexpr double kFrameSeconds = 1.0 / 60.0;

using Clock = std::chrono::steady_clock;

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
host::Picture Scene(int frame) {
    host::Picture picture(kWidth, kHeight);
    const float cx = 0.5f + 0.1f * std::sin(frame * 0.15f);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float u = (x + 0.5f) / kWidth, v = (y + 0.5f) / kHeight;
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
    host::HostTexture input{kWidth, kHeight};
    host::OutputFramebuffer output{kWidth, kHeight};
    host::Picture scenes[2] = {Scene(0), Scene(8)};

    ffgl::TextureRecord Frame(int frame) {
        input.Upload(scenes[frame % 2]);
        output.BindAndClear();
        return input.Record();
    }
};

struct Timing {
    double total = 0.0;
    double part = 0.0;  // the analysis share, where a case measures it
    int frames = 0;
};

// Runs warm-up frames, then `frames` timed ones; drawFrame may add to Timing::part itself.
Timing Measure(HostSide& host, int frames, const std::function<void(const ffgl::TextureRecord&, Timing&)>& drawFrame) {
    Timing timing;
    Timing ignored;
    for (int i = 0; i < kWarmUpFrames + frames; ++i) {
        const ffgl::TextureRecord record = host.Frame(i);
        glFinish();
        const Clock::time_point start = Clock::now();
        Timing& target = i < kWarmUpFrames ? ignored : timing;
        drawFrame(record, target);
        glFinish();
        target.total += MillisecondsSince(start);
        ++target.frames;
    }
    return timing;
}

// A framework effect whose main pass copies its working input, timing its analysis passes:
// FieldsReady runs right after them.
class PassThroughEffect : public FXBase {
public:
    PassThroughEffect() { SetupEffect(ReadBenchFile("FrameBenchPassThrough.glsl"), false, 0, kScopePersonLumaKey); }

    void StartFrame(Timing& timing) {
        timing_ = &timing;
        frameStart_ = Clock::now();
    }

protected:
    void FieldsReady() override {
        glFinish();
        timing_->part += MillisecondsSince(frameStart_);
    }

private:
    Timing* timing_ = nullptr;
    Clock::time_point frameStart_;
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

Timing MeasureIron(HostSide& host, const ffgl::ScreenQuad& quad, int frames) {
    std::string fragment = ReadBenchFile("FrameBenchIron.glsl");
    const std::string marker = "// iron palette\n";
    const size_t at = fragment.find(marker);
    Require(at != std::string::npos, "palette marker in FrameBenchIron.glsl");
    fragment.replace(at, marker.size(), IronPaletteText());
    ffgl::ShaderProgram program;
    Require(program.Compile(std::string(embedded::Resource("framework/InternalVertex.glsl")), fragment),
            "iron mapping program");
    const Timing timing = Measure(host, frames, [&](const ffgl::TextureRecord& record, Timing&) {
        glUseProgram(program.Handle());
        program.SetInt("inputTexture", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, record.handle);
        quad.Draw();
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    });
    program.Release();
    return timing;
}

// Whole frames of an effect as a host runs it; startFrame runs inside each frame's timing,
// before the effect is called.
Timing MeasureEffect(HostSide& host, CFFGLPlugin& effect, const std::string& name, int frames,
                     const std::function<void(Timing&)>& startFrame) {
    Require(effect.InitGL(ffgl::Viewport{0, 0, kWidth, kHeight}) == ffgl::kSuccess, name.c_str());
    const std::string frameFailure = name + " frame";
    int frame = 0;
    const Timing timing = Measure(host, frames, [&](const ffgl::TextureRecord& record, Timing& t) {
        startFrame(t);
        Require(ProcessFrame(effect, record, frame++) == ffgl::kSuccess, frameFailure.c_str());
    });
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

Timing MeasureFlir(HostSide& host, int frames, std::initializer_list<Setting> settings = {}) {
    IMAG_FLIR effect;
    const auto& params = effect.GetParams();
    for (const Setting& setting : settings) {
        const auto param = effect.FindParam(setting.name);
        Require(param != nullptr, setting.name);
        const auto index = std::find(params.begin(), params.end(), param) - params.begin();
        effect.SetFloatParameter(static_cast<uint32_t>(index), setting.value);
    }
    return MeasureEffect(host, effect, "NX7 FLIR", frames, [](Timing&) {});
}

// The figure as the person: the scene's background stays below this luma.
constexpr float kFigureLumaKey = 0.45f;
constexpr float kPerson = 1.0f;
constexpr float kLumaKeySource = 1.0f;
constexpr float kAutoMaterial = 1.0f;
constexpr float kSandDustMaterial = 10.0f;

void Print(const char* name, const Timing& timing, const char* note) {
    std::printf("%-10s %8.1f ms/frame   %s\n", name, timing.total / timing.frames, note);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    try {
        host::EglContext context;
        Require(ffgl::InitGlewOnce(), "GL entry points");
        std::printf("%s, %s; %u x %u, %d frames per case\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)), kWidth, kHeight, frames);
        HostSide host;
        ffgl::ScreenQuad quad;
        Require(quad.Initialise(), "screen quad");

        Print("copy", MeasureCopy(host, quad, frames), "plain copy pass");
        Print("iron", MeasureIron(host, quad, frames), "single-pass iron palette on luma");
        const Timing framework = MeasureFramework(host, frames);
        Timing analysis{framework.part, 0.0, framework.frames};
        Print("analysis", analysis, "stabilisation, mask, blurs, smoothing, motion, physics");
        Print("framework", framework, "whole framework frame, main pass a plain copy");
        Print("flir", MeasureFlir(host, frames), "whole NX7 FLIR frame");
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
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nx7_frame_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
