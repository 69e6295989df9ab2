// Both person-segmentation models on photographs of people, on the GPU against the CPU
// reference: every tensor a pass writes within the tolerance, the output's 0.5 threshold
// agreeing almost everywhere, and the reference itself telling the person from the background,
// its output above 0.5 close to the person's outline drawn by hand on the photograph.
// The landscape model runs on a runner that had the general one before, as after a user's
// switch of model, which compiles no program again, neither in the switch nor in the frames
// after it.
#include "GlewHook.h"
#include "NetworkPictures.h"
#include "NetworkTensors.h"

#include "ffgl/gl/GlewLoader.h"
#include "host/EglContext.h"
#include "network/CpuNetwork.h"
#include "network/EmbeddedModels.h"
#include "network/GpuNetwork.h"
#include "network/InputSize.h"
#include "network/TfliteModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

// A tensor agrees when its largest difference is at most this fraction of its largest value
// (or of 1, for tensors of small values). Both runners compute in float32; over the network's
// dozens of layers the different order of the sums grows to 1e-5 to 3e-5 of a tensor's scale.
constexpr float kNetworkTolerance = 2e-4f;
constexpr double kThresholdAgreement = 0.99;

struct PictureCase {
    SegmentationModel model;
    const char* picture;
    // Where in the picture (fractions of width and height) the person and the background are.
    float personX, personY, backgroundX, backgroundY;
    // The least intersection over union of the reference's output above 0.5 with the picture's
    // hand-made person mask.
    double maskIoU;
};

std::ostream& operator<<(std::ostream& out, const PictureCase& c) {
    return out << (c.model == SegmentationModel::General ? "general " : "landscape ") << c.picture;
}

// The least intersections over union are those measured less 0.03.
const PictureCase kPictures[] = {
    {SegmentationModel::General, "astronaut.png", 0.44f, 0.25f, 0.66f, 0.12f, 0.93},    // measured 0.960
    {SegmentationModel::Landscape, "astronaut.png", 0.44f, 0.25f, 0.66f, 0.12f, 0.89},  // 0.920
    {SegmentationModel::General, "camera.png", 0.2f, 0.55f, 0.85f, 0.1f, 0.90},         // 0.930
    {SegmentationModel::Landscape, "camera.png", 0.2f, 0.55f, 0.85f, 0.1f, 0.86},       // 0.893
};

class GpuNetworkModel : public testing::TestWithParam<PictureCase> {};

std::optional<NetworkGraph> ModelGraph(SegmentationModel model, std::string& error) {
    const std::string_view bytes = EmbeddedModel(model);
    return ReadTfliteModel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
}

// Shader compilations while it lives.
class CompileCount {
public:
    CompileCount() { active_ = this; }
    ~CompileCount() { active_ = nullptr; }
    CompileCount(const CompileCount&) = delete;
    CompileCount& operator=(const CompileCount&) = delete;
    int Count() const { return count_; }

private:
    static void GLAPIENTRY Compile(GLuint shader) {
        ++active_->count_;
        active_->hook_.Original()(shader);
    }
    static CompileCount* active_;
    int count_ = 0;
    GlewHook<PFNGLCOMPILESHADERPROC> hook_{__glewCompileShader, &Compile};
};

CompileCount* CompileCount::active_ = nullptr;

TEST_P(GpuNetworkModel, AgreesWithTheCpuReferenceOnAPhotographOfAPerson) {
    const PictureCase& c = GetParam();
    std::string error;
    const std::optional<NetworkGraph> graph = ModelGraph(c.model, error);
    ASSERT_TRUE(graph) << error;
    const std::array<int, 4> inputShape = graph->tensors[static_cast<size_t>(graph->input)].shape;
    const std::vector<float> input = nettest::PictureTensor(c.picture, inputShape[2], inputShape[1], error);
    ASSERT_FALSE(input.empty()) << error;
    const std::vector<NetTensor> cpu = net::CpuRunAll(*graph, input);
    const NetTensor& cpuOutput = cpu[static_cast<size_t>(graph->output)];
    const int outH = cpuOutput.shape[1], outW = cpuOutput.shape[2];

    // The reference itself: high on the person, low on the background.
    const auto at = [&](const std::vector<float>& values, float x, float y) {
        return values[static_cast<size_t>(y * outH) * outW + static_cast<size_t>(x * outW)];
    };
    EXPECT_GT(at(cpuOutput.values, c.personX, c.personY), 0.8f) << "person";
    EXPECT_LT(at(cpuOutput.values, c.backgroundX, c.backgroundY), 0.2f) << "background";
    const nettest::PersonMask mask = nettest::ReadPersonMask(c.picture, error);
    ASSERT_GT(mask.height, 0) << error;
    const double iou = nettest::MaskIoU(mask, [&](float u, float v) { return at(cpuOutput.values, u, v) > 0.5f; });
    EXPECT_GE(iou, c.maskIoU) << "the person's outline";

    host::EglContext context;
    ASSERT_TRUE(ffgl::InitGlewOnce());
    net::GpuNetwork gpu;
    // After the switch, compilations are counted until the first frames have run: compiling
    // then would hold up a frame just as much as compiling in the switch itself.
    std::optional<CompileCount> compiles;
    if (c.model == SegmentationModel::Landscape) {
        const std::optional<NetworkGraph> general = ModelGraph(SegmentationModel::General, error);
        ASSERT_TRUE(general) << error;
        ASSERT_TRUE(gpu.Prepare(*general)) << gpu.Error();
        compiles.emplace();
    }
    ASSERT_TRUE(gpu.Prepare(*graph)) << gpu.Error();
    ASSERT_EQ(gpu.InputWidth(), inputShape[2]);
    ASSERT_EQ(gpu.InputHeight(), inputShape[1]);
    const GLuint inputTexture = nettest::TensorTexture(inputShape, input);
    for (int frame = 0; frame < 2; ++frame) gpu.Run(inputTexture);
    if (compiles) {
        EXPECT_EQ(compiles->Count(), 0) << "the general model's programs serve the landscape one";
        compiles.reset();
    }

    float worst = 0.0f;
    int compared = 0;
    for (const NetOperator& op : graph->operators) {
        const GLuint texture = gpu.TensorTexture(op.output);
        if (texture == 0) continue;  // folded into the next pass
        const NetTensor& reference = cpu[static_cast<size_t>(op.output)];
        const nettest::Difference d = nettest::Compare(nettest::ReadTensor(texture, reference.shape), reference.values);
        const float relative = d.largest / std::max(1.0f, d.scale);
        worst = std::max(worst, relative);
        EXPECT_TRUE(d.finite) << reference.name;
        EXPECT_LE(relative, kNetworkTolerance) << reference.name << ": " << d.largest << " of " << d.scale;
        ++compared;
    }
    EXPECT_GT(compared, static_cast<int>(graph->operators.size()) / 2);

    const std::vector<float> gpuOutput = nettest::ReadTensor(gpu.Output(), cpuOutput.shape);
    size_t agree = 0;
    for (size_t i = 0; i < gpuOutput.size(); ++i) agree += (gpuOutput[i] > 0.5f) == (cpuOutput.values[i] > 0.5f);
    const double agreement = double(agree) / double(gpuOutput.size());
    EXPECT_GE(agreement, kThresholdAgreement);
    std::printf(
        "%s on %s: %d tensors, largest difference %.2g of the scale, threshold agreement %.4f, "
        "mask IoU %.3f\n",
        c.model == SegmentationModel::General ? "general" : "landscape", c.picture, compared, worst, agreement, iou);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &inputTexture);
    gpu.Release();
}

std::string PictureCaseName(const testing::TestParamInfo<PictureCase>& param) {
    std::string name = param.param.model == SegmentationModel::General ? "General" : "Landscape";
    for (const char* p = param.param.picture; *p && *p != '.'; ++p) name += *p;
    return name;
}

// The same weights at another input size, a portrait crop's, agree with the reference run at
// that size: sizes are uniforms, so the programs of the model's own size serve it.
TEST(GpuNetworkModelSize, RunsAtAnotherInputSizeAsTheReferenceDoes) {
    std::string error;
    const std::optional<NetworkGraph> graph = ModelGraph(SegmentationModel::General, error);
    ASSERT_TRUE(graph) << error;
    constexpr int kWidth = 160, kHeight = 256;
    const std::optional<NetworkGraph> portrait = net::GraphAtInputSize(*graph, kWidth, kHeight, error);
    ASSERT_TRUE(portrait) << error;
    const std::vector<float> input = nettest::PictureTensor("astronaut.png", kWidth, kHeight, error);
    ASSERT_FALSE(input.empty()) << error;
    const NetTensor cpu = net::CpuRun(*portrait, input);
    EXPECT_EQ(cpu.shape, (std::array<int, 4>{1, kHeight, kWidth, 1}));

    host::EglContext context;
    ASSERT_TRUE(ffgl::InitGlewOnce());
    net::GpuNetwork gpu;
    ASSERT_TRUE(gpu.Prepare(*graph)) << gpu.Error();
    const size_t programs = gpu.ProgramCount();
    {
        const CompileCount compiles;
        ASSERT_TRUE(gpu.Prepare(*graph, kWidth, kHeight)) << gpu.Error();
        EXPECT_EQ(compiles.Count(), 0) << "the programs of the model's own size serve";
    }
    EXPECT_EQ(gpu.ProgramCount(), programs);
    EXPECT_EQ(gpu.InputWidth(), kWidth);
    EXPECT_EQ(gpu.InputHeight(), kHeight);
    const GLuint inputTexture = nettest::TensorTexture({1, kHeight, kWidth, 3}, input);
    gpu.Run(inputTexture);
    const std::vector<float> output = nettest::ReadTensor(gpu.Output(), cpu.shape);
    const nettest::Difference d = nettest::Compare(output, cpu.values);
    EXPECT_TRUE(d.finite);
    EXPECT_LE(d.largest / std::max(1.0f, d.scale), kNetworkTolerance);
    size_t agree = 0;
    for (size_t i = 0; i < output.size(); ++i) agree += (output[i] > 0.5f) == (cpu.values[i] > 0.5f);
    EXPECT_GE(double(agree) / double(output.size()), kThresholdAgreement);
    // A size the network cannot take is refused in one line, and nothing is left prepared.
    EXPECT_FALSE(gpu.Prepare(*graph, 0, kHeight));
    EXPECT_NE(gpu.Error().find("cannot run at"), std::string::npos) << gpu.Error();
    EXPECT_FALSE(gpu.IsPrepared());
    glDeleteTextures(1, &inputTexture);
    gpu.Release();
}

// Uniform-buffer bytes given to the driver while it lives.
class UniformBufferBytes {
public:
    UniformBufferBytes() { active_ = this; }
    ~UniformBufferBytes() { active_ = nullptr; }
    UniformBufferBytes(const UniformBufferBytes&) = delete;
    UniformBufferBytes& operator=(const UniformBufferBytes&) = delete;
    int64_t Bytes() const { return bytes_; }
    int Buffers() const { return buffers_; }

private:
    static void GLAPIENTRY Data(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        if (target == GL_UNIFORM_BUFFER) {
            active_->bytes_ += size;
            ++active_->buffers_;
        }
        active_->hook_.Original()(target, size, data, usage);
    }
    static UniformBufferBytes* active_;
    int64_t bytes_ = 0;
    int buffers_ = 0;
    GlewHook<PFNGLBUFFERDATAPROC> hook_{__glewBufferData, &Data};
};

UniformBufferBytes* UniformBufferBytes::active_ = nullptr;

TEST(GpuNetworkModelWeights, TakeOneBufferAboutTheSizeOfTheWeights) {
    std::string error;
    const std::optional<NetworkGraph> graph = ModelGraph(SegmentationModel::General, error);
    ASSERT_TRUE(graph) << error;
    host::EglContext context;
    ASSERT_TRUE(ffgl::InitGlewOnce());
    net::GpuNetwork gpu;
    const UniformBufferBytes uploads;
    ASSERT_TRUE(gpu.Prepare(*graph)) << gpu.Error();
    // The model has about 120,000 weights (0.5 MB as floats); slices padded to four channels,
    // aligned ranges and the room for the last pass's whole block add well under as much again.
    EXPECT_EQ(uploads.Buffers(), 1);
    EXPECT_LT(uploads.Bytes(), 1 << 20);
    gpu.Release();
}

INSTANTIATE_TEST_SUITE_P(Pictures, GpuNetworkModel, testing::ValuesIn(kPictures), PictureCaseName);

}  // namespace
