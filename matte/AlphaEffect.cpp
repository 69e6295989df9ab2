#include "matte/AlphaEffect.h"

#include "embedded/EmbeddedResource.h"
#include "ffgl/ParamOption.h"
#include "ffgl/ParamRange.h"
#include "ffgl/gl/PassDraw.h"

#include <algorithm>
#include <memory>

namespace matte {
namespace {

void AddRange(std::vector<std::shared_ptr<ffglqs::Param>>& params, const char* name, float value, float min,
              float max) {
    params.push_back(std::make_shared<ffglqs::ParamRange>(name, value, ffglqs::ParamRange::Range{min, max}));
}

}  // namespace

AlphaEffect::AlphaEffect() {
    SetMinInputs(1);
    SetMaxInputs(1);
    const RawSettings defaults;
    std::vector<std::shared_ptr<ffglqs::Param>> params;
    params.push_back(
        std::make_shared<ffglqs::ParamOption>("Model", std::vector<std::string>{"General", "Landscape"}, 0));
    AddRange(params, "Threshold", defaults.threshold, 0.0f, 1.0f);
    AddRange(params, "Softness", defaults.softness, 0.0f, 1.0f);
    AddRange(params, "Smoothing", defaults.smoothing, 0.0f, 1.0f);
    AddRange(params, "Edge_Refine", defaults.edgeRefine, 0.0f, 1.0f);
    AddRange(params, "Update_Interval", defaults.updateInterval, 1.0f, static_cast<float>(kMaxUpdateInterval));
    params.push_back(std::make_shared<ffglqs::ParamOption>(
        "Output", std::vector<std::string>{"Matte In Alpha", "Show Matte", "Cut Out Over Black"}, 0));
    for (auto& param : params) AddParam(std::move(param));
    SetSpacedDisplayNames();
    SetFragmentShader(std::string(embedded::Resource("matte/MatteOutput.glsl")));
}

float AlphaEffect::Value(const char* name, float fallback) const {
    const auto param = FindParam(name);
    return param ? param->GetValue() : fallback;
}

MatteSettings AlphaEffect::Settings() const {
    RawSettings raw;
    raw.model = Value("Model", raw.model);
    raw.threshold = Value("Threshold", raw.threshold);
    raw.softness = Value("Softness", raw.softness);
    raw.smoothing = Value("Smoothing", raw.smoothing);
    raw.edgeRefine = Value("Edge_Refine", raw.edgeRefine);
    raw.updateInterval = Value("Update_Interval", raw.updateInterval);
    raw.output = Value("Output", raw.output);
    return SanitiseSettings(raw);
}

// The network of the default model is planned and its weights uploaded here, so a model that
// cannot run shows at instantiation; its programs are built by the frames (RenderFrame).
uint32_t AlphaEffect::InitGpuPasses() {
    if (!pipeline_.Initialise() || !network_.Start(Settings().model)) {
        if (!network_.Error().empty()) ffgl::ReportShaderError(network_.Error());
        return ffgl::kFail;
    }
    frameStep_.Forget();
    framesSinceRun_ = 0;
    firstFrame_ = true;
    return ffgl::kSuccess;
}

void AlphaEffect::ReleaseGpuPasses() {
    network_.Release();
    pipeline_.Release();
}

uint32_t AlphaEffect::RenderFrame(const ffgl::ProcessOpenGLStruct& gl) {
    if (gl.numInputTextures < 1 || !gl.inputTextures || !gl.inputTextures[0]) return ffgl::kFail;
    const ffgl::TextureRecord input = *gl.inputTextures[0];
    const MatteSettings settings = Settings();
    frameStep_.Advance(GetHostTime());

    if (network_.Model() != settings.model || !network_.Error().empty()) {
        // A model that could not be made ready is not tried again every frame, only when the
        // choice changes or the instance is initialised again.
        if (network_.Model() == settings.model) return ffgl::kFail;
        pipeline_.Restart();
        if (!network_.Start(settings.model)) {
            ffgl::ReportShaderError(network_.Error());
            return ffgl::kFail;
        }
    }
    const float maxU = ffgl::ContentFraction(input.width, input.hardwareWidth);
    const float maxV = ffgl::ContentFraction(input.height, input.hardwareHeight);
    // The network is built a little every frame but the first (which the host waits on to show
    // the effect at all). Until it is ready the output is that of a frame in which the network
    // finds nobody: no one is matted (alpha 0 under "Matte In Alpha", black in the other two
    // modes), so NX7 FLIR after it sees a frame without people, not one that is all person.
    const bool building = !network_.IsReady();
    if (building && !firstFrame_) {
        if (!pipeline_.EnsureSize(network_.InputWidth(), network_.InputHeight())) return ffgl::kFail;
        pipeline_.DrawModelInput(Quad(), input.handle, maxU, maxV, static_cast<int>(input.width),
                                 static_cast<int>(input.height));
        if (!network_.Build(pipeline_.ModelInput()) && !network_.Error().empty()) {
            ffgl::ReportShaderError(network_.Error());
            return ffgl::kFail;
        }
    }
    firstFrame_ = false;
    if (building) return DrawOutput(input, maxU, maxV, settings, false);
    if (!pipeline_.EnsureSize(network_.InputWidth(), network_.InputHeight())) return ffgl::kFail;
    pipeline_.DrawModelInput(Quad(), input.handle, maxU, maxV, static_cast<int>(input.width),
                             static_cast<int>(input.height));
    if (!pipeline_.HasMatte() || ++framesSinceRun_ >= settings.updateInterval) {
        network_.Run(pipeline_.ModelInput());
        // Between runs the smoothing keeps its history; its rates span the frames since.
        const float step = frameStep_.Seconds() * static_cast<float>(std::max(1, framesSinceRun_));
        pipeline_.DrawMatte(Quad(), network_.Output(), settings, step);
        framesSinceRun_ = 0;
    }
    pipeline_.DrawCoefficients(Quad(), settings);
    return DrawOutput(input, maxU, maxV, settings, true);
}

uint32_t AlphaEffect::DrawOutput(const ffgl::TextureRecord& input, float maxU, float maxV,
                                 const MatteSettings& settings, bool hasMatte) {
    ffgl::ShaderProgram& program = MainProgram();
    program.SetVec2("maxUV", maxU, maxV);
    program.SetFloat("edgeRefine", settings.edgeRefine);
    program.SetInt("outputMode", static_cast<int>(settings.output));
    program.SetBool("hasMatte", hasMatte);
    ffgl::DrawQuad(Quad(), program,
                   {{"inputTexture", 0, input.handle}, {"coefficients", 1, hasMatte ? pipeline_.Coefficients() : 0}});
    return ffgl::kSuccess;
}

uint32_t CreateAlphaEffect(CFFGLPlugin** instance) {
    if (!instance) return ffgl::kFail;
    *instance = new AlphaEffect();
    return ffgl::kSuccess;
}

}  // namespace matte
