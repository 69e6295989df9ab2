// The brand layer's share of a frame, on the render thread of the headless EGL context: the
// per-frame brand update of the thermal effect (its five HUD texts split into lines, tokens
// replaced, 16 row keys compared, textures bound, uniforms set) and the unbinding after the
// draw, in microseconds per frame.
//   unchanged  no text changed since the last frame: nothing is rasterised or uploaded
//   clock      a title holding "{TIME}": its row is drawn again once a second
#include "ffgl/gl/GlewLoader.h"
#include "host/EglContext.h"
#include "plugin/IMAG_FLIR.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The thermal effect with its brand update reachable; GL set up as a host's instantiate does.
class BenchFlir : public IMAG_FLIR {
public:
    BenchFlir() {
        if (InitGL(ffgl::Viewport{0, 0, 1920, 1080}) != ffgl::kSuccess) throw std::runtime_error("GL set-up failed");
    }
    ~BenchFlir() override { DeInitGL(); }

    void BrandUpdate() {
        SetBrandUniforms(MainProgram().Handle());
        AfterBrandDraw();
    }
    void SetText(const std::string& name, const std::string& text) {
        static_cast<ffglqs::ParamText&>(*FindParam(name)).SetText(text.c_str());
    }
};

host::EglContext& Context() {
    static host::EglContext context;
    if (!ffgl::InitGlewOnce()) throw std::runtime_error("GL entry points");
    return context;
}

void Run(benchmark::State& state, const std::string& title) {
    Context();
    BenchFlir flir;
    flir.SetText("Title", title);
    flir.BrandUpdate();  // the first frame draws every row
    const uint64_t uploadsBefore = flir.Brand().Atlas().RowUploads();
    for (auto _ : state) flir.BrandUpdate();
    state.counters["row uploads"] = static_cast<double>(flir.Brand().Atlas().RowUploads() - uploadsBefore);
}

void Unchanged(benchmark::State& state) { Run(state, "ACTIVE|TRACK"); }
BENCHMARK(Unchanged)->Unit(benchmark::kMicrosecond);

void Clock(benchmark::State& state) { Run(state, "ACTIVE {TIME}|TRACK"); }
BENCHMARK(Clock)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
