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
    params.push_back(std::make_shared<ffglqs::ParamOption>("Reach", std::vector<std::string>{"Whole Body", "Near"}, 0));
    AddRange(params, "People", defaults.people, 1.0f, static_cast<float>(kMaxPeople));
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
    raw.reach = Value("Reach", raw.reach);
    raw.people = Value("People", raw.people);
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
    if (!pipeline_.Initialise() || !wholeBody_.Initialise() || !network_.Start(Settings().model)) {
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
    wholeBody_.Release();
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
        wholeBody_.Restart();
        if (!network_.Start(settings.model)) {
            ffgl::ReportShaderError(network_.Error());
            return ffgl::kFail;
        }
    }
    const PictureView picture{input.handle, ffgl::ContentFraction(input.width, input.hardwareWidth),
                              ffgl::ContentFraction(input.height, input.hardwareHeight), static_cast<int>(input.width),
                              static_cast<int>(input.height)};
    const bool wholeBody = settings.reach == Reach::WholeBody;
    if (settings.reach != reach_) {
        reach_ = settings.reach;
        wholeBody_.Restart();
    }
    int gridWidth = network_.InputWidth(), gridHeight = network_.InputHeight();
    if (wholeBody) WholeBody::GridFor(picture.width, picture.height, gridWidth, gridHeight);
    if (!pipeline_.EnsureSize(network_.InputWidth(), network_.InputHeight(), gridWidth, gridHeight)) return ffgl::kFail;
    // The network is built a little every frame but the first (which the host waits on to show
    // the effect at all). Until it is ready the output is that of a frame in which the network
    // finds nobody: no one is matted (alpha 0 under "Matte In Alpha", black in the other two
    // modes), so NX7 FLIR after it sees a frame without people, not one that is all person.
    if (!network_.IsReady()) {
        if (!firstFrame_) {
            pipeline_.DrawModelInput(Quad(), picture.texture, picture.width, picture.height);
            if (!network_.Build(pipeline_.ModelInput()) && !network_.Error().empty()) {
                ffgl::ReportShaderError(network_.Error());
                return ffgl::kFail;
            }
        }
        firstFrame_ = false;
        return DrawOutput(input, picture.maxU, picture.maxV, settings, false);
    }
    firstFrame_ = false;
    pipeline_.DrawGuide(Quad(), picture.texture, picture.maxU, picture.maxV, picture.width, picture.height);
    if (wholeBody) wholeBody_.Follow(frameStep_.Seconds(), settings.people, picture.width, picture.height);
    if (!pipeline_.HasMatte() || ++framesSinceRun_ >= settings.updateInterval) {
        GLuint probability = 0;
        if (wholeBody) {
            probability = wholeBody_.Run(Quad(), pipeline_, network_, picture, settings.people);
            if (!probability) return ffgl::kFail;
        } else {
            pipeline_.DrawModelInput(Quad(), picture.texture, picture.width, picture.height);
            network_.Run(pipeline_.ModelInput());
            probability = network_.Output();
        }
        // Between runs the smoothing keeps its history; its rates span the frames since.
        const float step = frameStep_.Seconds() * static_cast<float>(std::max(1, framesSinceRun_));
        pipeline_.DrawMatte(Quad(), probability, settings, step);
        framesSinceRun_ = 0;
    }
    pipeline_.DrawCoefficients(Quad(), settings);
    return DrawOutput(input, picture.maxU, picture.maxV, settings, true);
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
