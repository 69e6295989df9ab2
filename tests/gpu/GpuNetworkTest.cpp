// The network's GPU passes against the CPU reference, operator by operator, on small hand-made
// graphs with seeded random values: every tensor a pass writes agrees within the tolerance,
// and a run leaves the GL state as it found it.
#include "LiveGlObjects.h"
#include "NetworkTensors.h"

#include "ffgl/gl/GlewLoader.h"
#include "host/EglContext.h"
#include "host/GlStateSnapshot.h"
#include "network/CpuNetwork.h"
#include "network/GpuNetwork.h"
#include "network/WindowShape.h"
#include "tests/network/HandWorkedConvolutions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using nettest::GraphBuilder;
using Shape = std::array<int, 4>;

// Both runners compute in float32 and differ only in the order of their sums and in the GPU's
// exp and tanh, so an operator's result agrees to this fraction of the tensor's largest value.
constexpr float kOperatorTolerance = 2e-5f;

// The one GL context for the whole test program, made on the first call and kept until exit. Each
// test begins by making it current, so GL state and objects that a test leaves behind are there
// for the next one.
host::EglContext& Context() {
    static host::EglContext context;
    return context;
}

// The one stride goes to both axes, and every field not set here keeps the default of NetOperator.
// Callers fill in dilation, filter size or the resize flags afterwards.
NetOperator Op(NetOpKind kind, NetPadding padding = NetPadding::Valid, int stride = 1,
               NetActivation activation = NetActivation::None) {
    NetOperator op;
    op.kind = kind;
    op.padding = padding;
    op.strideW = op.strideH = stride;
    op.activation = activation;
    return op;
}

// Gives one axis of a window operator's output. For example, an input of 8 x 7 under a 3 x 3
// filter with stride 2 and Same padding becomes 4 x 4, the shape that the folding case below
// writes out by hand.
int WindowOut(int in, int filter, int stride, int dilation, NetPadding padding) {
    return static_cast<int>(net::WindowOutputSize(padding, in, filter, stride, dilation));
}

// The table below fills these fields by position, so a new field belongs at the end with a
// default; inserted earlier, it would shift the values of every case. Height and width are those
// of the input, and stride and dilation hold for both axes.
struct ConvCase {
    NetOpKind kind;
    int height, width, inChannels, outChannels;  // outChannels: the depth multiplier for depthwise
    int kernelH, kernelW, stride;
    NetPadding padding;
    NetActivation activation = NetActivation::None;
    int dilation = 1;
    bool bias = true;
};

// Adds a convolution with its filter and bias constants and returns the index of its output
// tensor, so that calls can be chained. The tensor `input` must have the shape that `c` gives for
// it: the filter and output shapes are worked out from `c` alone, and nothing here compares the
// two.
int AddConv(GraphBuilder& b, int input, const ConvCase& c) {
    NetOperator op = Op(c.kind, c.padding, c.stride, c.activation);
    op.dilationW = op.dilationH = c.dilation;
    // A transposed convolution has its own rule for the output size, which takes no dilation. Its
    // filter is laid out as output channels, height, width, input channels, and a bias is added
    // whatever `c.bias` says.
    if (c.kind == NetOpKind::TransposeConvBias) {
        const int h = static_cast<int>(net::TransposeOutputSize(c.height, c.kernelH, c.stride, c.padding));
        const int w = static_cast<int>(net::TransposeOutputSize(c.width, c.kernelW, c.stride, c.padding));
        const int filter = b.Constant({c.outChannels, c.kernelH, c.kernelW, c.inChannels}, 0.5f);
        return b.Add(op, {input, filter, b.Constant({1, 1, 1, c.outChannels}, 0.5f)}, {1, h, w, c.outChannels});
    }
    // For a depthwise convolution outChannels is a multiplier: 3 input channels with multiplier 2
    // give outC = 6 and a filter of {1, 3, 3, 6}, with the channels last. An ordinary convolution
    // from 3 to 6 channels has the filter {6, 3, 3, 3}, with the output channels first.
    const int outC = c.kind == NetOpKind::DepthwiseConv2D ? c.inChannels * c.outChannels : c.outChannels;
    if (c.kind == NetOpKind::DepthwiseConv2D) op.depthMultiplier = c.outChannels;
    const Shape filterShape = c.kind == NetOpKind::DepthwiseConv2D ? Shape{1, c.kernelH, c.kernelW, outC}
                                                                   : Shape{outC, c.kernelH, c.kernelW, c.inChannels};
    const int filter = b.Constant(filterShape, 0.5f);
    // An input index of -1 stands for a bias that is left out; the operator still has three
    // inputs.
    const int bias = c.bias ? b.Constant({1, 1, 1, outC}, 0.5f) : -1;
    return b.Add(op, {input, filter, bias},
                 {1, WindowOut(c.height, c.kernelH, c.stride, c.dilation, c.padding),
                  WindowOut(c.width, c.kernelW, c.stride, c.dilation, c.padding), outC});
}

// The case is captured by value because the table's temporaries are gone by the time a test calls
// the builder. The graph's input takes its shape from the same case, so it fits what AddConv
// expects.
std::function<void(GraphBuilder&)> Conv(ConvCase c) {
    return [c](GraphBuilder& b) { AddConv(b, b.Input({1, c.height, c.width, c.inChannels}), c); };
}

std::function<void(GraphBuilder&)> Elementwise(NetOpKind kind, Shape shape, bool broadcast, NetActivation act) {
    return [=](GraphBuilder& b) {
        const int a = b.Input(shape);
        // A broadcast operand has one value per channel: for the shape {1, 4, 7, 6} it is {1, 1,
        // 1, 6}, and each value is used at all 28 positions. Otherwise the constant has the full
        // shape.
        const int other = b.Constant(broadcast ? Shape{1, 1, 1, shape[3]} : shape, 2.0f);
        b.Add(Op(kind, NetPadding::Valid, 1, act), {a, other}, shape);
    };
}

// A square window, or with window 0 one of the input's size.
std::function<void(GraphBuilder&)> Pool(Shape in, int window, int stride, NetPadding padding) {
    return [=](GraphBuilder& b) {
        NetOperator op = Op(NetOpKind::AveragePool2D, padding, stride);
        // Window 0 with stride 1 and Valid padding is a global pool: {1, 6, 5, 11} gets a 6 x 5
        // window, which fits in one place only, so the output is {1, 1, 1, 11}.
        op.filterH = window > 0 ? window : in[1];
        op.filterW = window > 0 ? window : in[2];
        b.Add(op, {b.Input(in)},
              {1, WindowOut(in[1], op.filterH, stride, 1, padding), WindowOut(in[2], op.filterW, stride, 1, padding),
               in[3]});
    };
}

// The output size is given rather than worked out, so a case can grow or shrink each axis by a
// ratio that is not whole, as 4 x 3 to 9 x 7 does. The table sets at most one of the two flags in
// a case.
std::function<void(GraphBuilder&)> Resize(Shape in, int outH, int outW, bool alignCorners, bool halfPixel) {
    return [=](GraphBuilder& b) {
        NetOperator op = Op(NetOpKind::ResizeBilinear);
        op.alignCorners = alignCorners;
        op.halfPixelCenters = halfPixel;
        b.Add(op, {b.Input(in)}, {1, outH, outW, in[3]});
    };
}

// The operator reads the graph's input directly, so there is no pass before it to be folded into
// and it has to be drawn by a pass of its own.
std::function<void(GraphBuilder&)> Activation(NetOpKind kind, Shape in) {
    return [=](GraphBuilder& b) { b.Add(Op(kind), {b.Input(in)}, in); };
}

// What a host may have set when it calls: blending and a scissor box on (which would spoil
// the passes' results unless they draw without them), a viewport of its own, another active
// unit, textures on the units the passes use and a uniform buffer range on the weights'
// binding point.
class HostState {
public:
    // Needs a current context. The generated names become real objects only when they are first
    // bound, which the calls below do while they set up the bindings to be preserved.
    HostState() {
        glGenTextures(2, textures_);
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_UNIFORM_BUFFER, buffer_);
        glBufferData(GL_UNIFORM_BUFFER, 64, nullptr, GL_STATIC_DRAW);
        // The range covers bytes 16 to 47 of the 64. With a start and size that are not zero,
        // putting back only the buffer's name with glBindBufferBase would show up as a changed
        // range.
        glBindBufferRange(GL_UNIFORM_BUFFER, 0, buffer_, 16, 32);
        for (GLuint unit = 0; unit < 2; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, textures_[unit]);
        }
        // This comes after the loop, which leaves unit 1 active. Unit 3 is neither of the two
        // units given textures, so a run that leaves one of those active is noticed.
        glActiveTexture(GL_TEXTURE3);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        glViewport(3, 2, 5, 7);
    }
    // A copy would hold the same GL names, and restoring both would delete them twice.
    HostState(const HostState&) = delete;
    HostState& operator=(const HostState&) = delete;

    GLuint Buffer() const { return buffer_; }
    // The buffer, start and size bound at the weights' binding point.
    std::array<GLint64, 3> UniformBufferRange() const {
        std::array<GLint64, 3> range{};
        glGetInteger64i_v(GL_UNIFORM_BUFFER_BINDING, 0, &range[0]);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 0, &range[1]);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, 0, &range[2]);
        return range;
    }

    // There is no destructor, so the test has to call this itself, once and with the context
    // current. Blending and the scissor test go off and the objects are unbound before they are
    // deleted. The viewport, scissor box and blend function keep the values set above.
    void Restore() {
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glActiveTexture(GL_TEXTURE0);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        for (GLuint unit = 0; unit < 2; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glDeleteTextures(2, textures_);
        glDeleteBuffers(1, &buffer_);
    }

private:
    GLuint textures_[2] = {};
    GLuint buffer_ = 0;
};

// The name does three jobs: it is the end of the test's name, the key that Named looks up, and
// through its length part of the random seed. Renaming a case can therefore change its random
// values.
struct Case {
    std::string name;
    std::function<void(GraphBuilder&)> build;
};

// GoogleTest finds this through the namespace of Case and prints the name when a case fails,
// instead of the bytes of the structure.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

using K = NetOpKind;
using P = NetPadding;
using A = NetActivation;

// Four channels share a texel, so a tensor is stored as slices of four: 13 channels take four
// slices with one channel in the last, and 37 take ten. Many counts here are not multiples of four
// so that partly filled slices are covered. Odd and unequal heights and widths do the same for
// uneven padding and swapped axes.
const Case kCases[] = {
    {"Conv3x3SameStride1Relu6", Conv({K::Conv2D, 7, 5, 3, 6, 3, 3, 1, P::Same, A::Relu6})},
    {"Conv3x3SameStride2OddEven", Conv({K::Conv2D, 9, 8, 5, 8, 3, 3, 2, P::Same})},
    {"Conv1x1ThirteenChannelsRelu", Conv({K::Conv2D, 6, 4, 13, 7, 1, 1, 1, P::Valid, A::Relu})},
    {"Conv2x2ValidStride2", Conv({K::Conv2D, 7, 7, 4, 5, 2, 2, 2, P::Valid})},
    {"Conv3x3Dilation2", Conv({K::Conv2D, 8, 9, 6, 4, 3, 3, 1, P::Same, A::None, 2})},
    {"Conv5x3NoBiasStride2Tanh", Conv({K::Conv2D, 11, 9, 2, 3, 5, 3, 2, P::Same, A::Tanh, 1, false})},
    {"Conv3x3ValidReluN1To1", Conv({K::Conv2D, 6, 7, 8, 9, 3, 3, 1, P::Valid, A::ReluN1To1})},
    // Over eight input slices the slice loop's bound is a uniform.
    {"Conv3x3ManyInputSlicesRelu", Conv({K::Conv2D, 6, 5, 37, 5, 3, 3, 1, P::Same, A::Relu})},
    {"Depthwise3x3Same", Conv({K::DepthwiseConv2D, 7, 6, 10, 1, 3, 3, 1, P::Same})},
    {"Depthwise3x3Stride2Relu", Conv({K::DepthwiseConv2D, 9, 7, 7, 1, 3, 3, 2, P::Same, A::Relu})},
    {"Depthwise5x5ValidStride2", Conv({K::DepthwiseConv2D, 12, 11, 8, 1, 5, 5, 2, P::Valid})},
    {"DepthwiseMultiplier2", Conv({K::DepthwiseConv2D, 5, 6, 3, 2, 3, 3, 1, P::Same})},
    {"DepthwiseMultiplier3NoBias", Conv({K::DepthwiseConv2D, 4, 5, 5, 3, 3, 3, 2, P::Same, A::None, 1, false})},
    // Outputs large enough to be drawn one slice at a time.
    {"Conv1x1LargeSliceBySlice", Conv({K::Conv2D, 64, 128, 5, 6, 1, 1, 1, P::Valid, A::Relu})},
    {"Depthwise3x3LargeSliceBySlice", Conv({K::DepthwiseConv2D, 64, 130, 6, 1, 3, 3, 1, P::Same, A::Relu6})},
    {"TransposeConv2x2Stride2Same", Conv({K::TransposeConvBias, 5, 4, 6, 3, 2, 2, 2, P::Same})},
    // As the models end: one channel from sixteen, large enough for its 1 x 1 half to be drawn
    // slice by slice.
    {"TransposeConv2x2Stride2OneChannelLarge", Conv({K::TransposeConvBias, 64, 128, 16, 1, 2, 2, 2, P::Same})},
    {"TransposeConv3x3Stride2Same", Conv({K::TransposeConvBias, 5, 5, 4, 5, 3, 3, 2, P::Same})},
    {"TransposeConv4x4Stride2Valid", Conv({K::TransposeConvBias, 3, 4, 5, 2, 4, 4, 2, P::Valid})},
    {"TransposeConv3x3Stride2ManyInputSlices", Conv({K::TransposeConvBias, 4, 5, 36, 3, 3, 3, 2, P::Same})},
    {"TransposeConv3x3Stride1Same", Conv({K::TransposeConvBias, 6, 5, 7, 4, 3, 3, 1, P::Same})},
    {"AddSameShapeRelu", Elementwise(K::Add, {1, 5, 6, 9}, false, A::Relu)},
    {"AddBroadcast", Elementwise(K::Add, {1, 4, 7, 6}, true, A::None)},
    {"MulBroadcast", Elementwise(K::Mul, {1, 6, 5, 11}, true, A::None)},
    {"MulSameShapeRelu6", Elementwise(K::Mul, {1, 3, 4, 5}, false, A::Relu6)},
    {"AveragePool3x3Stride2Same", Pool({1, 9, 7, 5}, 3, 2, P::Same)},
    {"AveragePool2x2Valid", Pool({1, 8, 6, 6}, 2, 2, P::Valid)},
    {"AveragePoolGlobal", Pool({1, 6, 5, 11}, 0, 1, P::Valid)},
    {"Mean", [](GraphBuilder& b) { b.Add(Op(K::Mean), {b.Input({1, 7, 6, 10})}, {1, 1, 1, 10}); }},
    {"ResizeUp", Resize({1, 4, 3, 5}, 9, 7, false, false)},
    {"ResizeUpHalfPixel", Resize({1, 4, 3, 5}, 9, 7, false, true)},
    {"ResizeUpAlignCorners", Resize({1, 4, 3, 5}, 9, 7, true, false)},
    {"ResizeDownHalfPixel", Resize({1, 9, 8, 3}, 4, 5, false, true)},
    {"ResizeDownAlignCorners", Resize({1, 9, 8, 6}, 4, 3, true, false)},
    {"HardSwish", Activation(K::HardSwish, {1, 5, 4, 7})},
    {"Logistic", Activation(K::Logistic, {1, 5, 4, 6})},
    {"Relu", Activation(K::Relu, {1, 3, 4, 9})},
    // Activation operators folded into the pass before them, and one that cannot be folded
    // because its input is read again.
    {"ConvThenHardSwishThenDepthwiseThenLogistic",
     [](GraphBuilder& b) {
         // The stride takes 8 x 7 to 4 x 4, and the later shapes are written out to match.
         // HardSwish joins the first convolution and Logistic the depthwise one, so four operators
         // become two passes.
         int t = AddConv(b, b.Input({1, 8, 7, 3}), {K::Conv2D, 8, 7, 3, 6, 3, 3, 2, P::Same});
         t = b.Add(Op(K::HardSwish), {t}, {1, 4, 4, 6});
         t = AddConv(b, t, {K::DepthwiseConv2D, 4, 4, 6, 1, 3, 3, 1, P::Same});
         b.Add(Op(K::Logistic), {t}, {1, 4, 4, 6});
     }},
    // Residual additions folded into the convolution before them, after its own activation.
    {"ConvThenResidualAddRelu6",
     [](GraphBuilder& b) {
         // The addend is the graph's own input, so it is ready before the convolution is drawn.
         // The order matters: Relu applies to the convolution's result, then x is added, then
         // Relu6 applies to the sum.
         const int x = b.Input({1, 5, 6, 7});
         const int t = AddConv(b, x, {K::Conv2D, 5, 6, 7, 7, 1, 1, 1, P::Valid, A::Relu});
         b.Add(Op(K::Add, P::Valid, 1, A::Relu6), {t, x}, {1, 5, 6, 7});
     }},
    {"DepthwiseReluThenResidualAdd",
     [](GraphBuilder& b) {
         // Here the convolution's result is the second operand of the addition, and its Relu is an
         // operator of its own. Both must fold in turn for the three operators to end as one pass.
         const int x = b.Input({1, 6, 5, 9});
         int t = AddConv(b, x, {K::DepthwiseConv2D, 6, 5, 9, 1, 3, 3, 1, P::Same});
         t = b.Add(Op(K::Relu), {t}, {1, 6, 5, 9});
         b.Add(Op(K::Add), {x, t}, {1, 6, 5, 9});
     }},
    {"ConvThenConstantResidualAdd",
     [](GraphBuilder& b) {
         // The addend is a constant of the full shape rather than a tensor from the graph, which
         // the folded pass must read as well.
         const int t = AddConv(b, b.Input({1, 5, 6, 7}), {K::Conv2D, 5, 6, 7, 6, 3, 3, 1, P::Same, A::Relu});
         b.Add(Op(K::Add, P::Valid, 1, A::Relu6), {t, b.Constant({1, 5, 6, 6}, 3.0f)}, {1, 5, 6, 6});
     }},
    {"ReluReadTwice",
     [](GraphBuilder& b) {
         // The addition needs t as it was before Relu. Were Relu folded into the convolution, only
         // the activated values would exist and the sum would be wrong.
         const int t = AddConv(b, b.Input({1, 5, 6, 4}), {K::Conv2D, 5, 6, 4, 5, 1, 1, 1, P::Valid});
         const int r = b.Add(Op(K::Relu), {t}, {1, 5, 6, 5});
         b.Add(Op(K::Add), {t, r}, {1, 5, 6, 5});
     }},
    {"SqueezeAndExcite",
     [](GraphBuilder& b) {
         // The pool reduces 6 x 6 to a single position, two 1 x 1 convolutions take 9 channels to
         // 5 and back, and the product scales each channel of x. Unlike in the Mul cases above,
         // the broadcast operand is computed by the graph, and x must stay readable until the last
         // operator.
         const Shape shape{1, 6, 6, 9};
         const int x = b.Input(shape);
         NetOperator pool = Op(K::AveragePool2D);
         pool.filterW = pool.filterH = 6;
         int s = b.Add(pool, {x}, {1, 1, 1, 9});
         s = AddConv(b, s, {K::Conv2D, 1, 1, 9, 5, 1, 1, 1, P::Valid, A::Relu});
         s = AddConv(b, s, {K::Conv2D, 1, 1, 5, 9, 1, 1, 1, P::Valid});
         s = b.Add(Op(K::Logistic), {s}, {1, 1, 1, 9});
         b.Add(Op(K::Mul), {x, s}, shape);
     }},
};

const Case& Named(const std::string& name) {
    for (const Case& c : kCases)
        if (c.name == name) return c;
    // Throwing makes a test fail with the missing name when a case is renamed in the table but not
    // where it is looked up.
    throw std::invalid_argument("no case " + name);
}

class GpuNetworkOperator : public testing::TestWithParam<Case> {};

TEST_P(GpuNetworkOperator, EveryTensorAgreesWithTheCpuReference) {
    Context().MakeCurrent();
    ASSERT_TRUE(ffgl::InitGlewOnce());
    // The seed is fixed by the name's length, so every run of a case sees the same values: "Mean"
    // has four letters and gets 1238. Names of equal length share a seed.
    GraphBuilder builder(1234u + static_cast<unsigned>(GetParam().name.size()));
    GetParam().build(builder);
    const NetworkGraph& graph = builder.Graph();
    const Shape inputShape = graph.tensors[static_cast<size_t>(graph.input)].shape;
    const std::vector<float> input =
        nettest::RandomValues(builder.Random(), inputShape[1] * inputShape[2] * inputShape[3], 4.0f);
    const std::vector<NetTensor> cpu = net::CpuRunAll(graph, input);

    net::GpuNetwork gpu;
    ASSERT_TRUE(gpu.Prepare(graph)) << gpu.Error();
    EXPECT_EQ(gpu.InputWidth(), inputShape[2]);
    EXPECT_EQ(gpu.InputHeight(), inputShape[1]);
    const GLuint inputTexture = nettest::TensorTexture(inputShape, input);
    // Made after Prepare and after the input texture, since both may bind things of their own.
    // Only Run stands between the two snapshots, so a difference can come from nothing else.
    HostState host;
    const host::GlStateSnapshot before = host::GlStateSnapshot::Capture();
    gpu.Run(inputTexture);
    EXPECT_EQ(before.Differences(host::GlStateSnapshot::Capture(), true), "") << "GL state";
    EXPECT_EQ(host.UniformBufferRange(), (std::array<GLint64, 3>{GLint64(host.Buffer()), 16, 32}));
    // The checks above do not end the test when they fail, so this is reached either way, and the
    // tensors are read back without the host's blending and scissor.
    host.Restore();
    EXPECT_EQ(gpu.Output(), gpu.TensorTexture(graph.output));

    int compared = 0;
    for (const NetOperator& op : graph.operators) {
        // Texture 0 means that the operator's result was never written by itself. Its values are
        // still checked through the pass it was folded into, whose output is compared below.
        const GLuint texture = gpu.TensorTexture(op.output);
        if (texture == 0) continue;  // folded into the next pass
        const NetTensor& reference = cpu[static_cast<size_t>(op.output)];
        const nettest::Difference d = nettest::Compare(nettest::ReadTensor(texture, reference.shape), reference.values);
        EXPECT_TRUE(d.finite) << reference.name;
        // The bound grows with the tensor but never falls below that for a scale of 1: values up
        // to 50 may differ by 0.001, while values up to 0.2 may still differ by 0.00002.
        EXPECT_LE(d.largest, kOperatorTolerance * std::max(1.0f, d.scale))
            << reference.name << " at " << d.at << ": cpu " << reference.values[d.at];
        ++compared;
    }
    // Without these two checks a network that reported texture 0 for every tensor would skip all
    // comparisons and pass.
    EXPECT_GT(compared, 0);
    EXPECT_NE(gpu.TensorTexture(graph.output), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &inputTexture);
    gpu.Release();
}

// GoogleTest allows only letters, digits and underscores in these names and wants each one to be
// unique, so the names in the table must keep to that.
std::string CaseName(const testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, GpuNetworkOperator, testing::ValuesIn(kCases), CaseName);

// The hand-worked cases pin the filter layout of the GPU passes themselves, which the
// comparisons with the CPU reference cannot do should both read a filter the same wrong way.
TEST(GpuNetwork, AsymmetricFiltersOfDistinctWeightsGiveTheHandWorkedOutputs) {
    Context().MakeCurrent();
    ASSERT_TRUE(ffgl::InitGlewOnce());
    for (const nettest::HandWorkedConvolution& c : nettest::HandWorkedConvolutions()) {
        const NetworkGraph graph = c.Graph();
        net::GpuNetwork gpu;
        ASSERT_TRUE(gpu.Prepare(graph)) << c.name << ": " << gpu.Error();
        const GLuint inputTexture = nettest::TensorTexture(c.input.shape, c.input.values);
        gpu.Run(inputTexture);
        // Sums of whole numbers below 2^24 and quarter-step biases: exact in float32.
        const std::vector<float> out = nettest::ReadTensor(gpu.Output(), c.expected.shape);
        // The sizes must agree before the loop, which indexes the expected values by the output's
        // length.
        ASSERT_EQ(out.size(), c.expected.values.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], c.expected.values[i]) << c.name << " at " << i;
        glDeleteTextures(1, &inputTexture);
        gpu.Release();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Only Prepare is called here, since the folding is decided there, and the pass counts show the
// result. The same network is prepared four times without a Release between, so each Prepare must
// replace the graph before it.
TEST(GpuNetwork, FoldsActivationsAndResidualAdditionsIntoThePassBeforeUnlessItsOutputIsReadAgain) {
    Context().MakeCurrent();
    ASSERT_TRUE(ffgl::InitGlewOnce());
    GraphBuilder folded(1u);
    Named("ConvThenHardSwishThenDepthwiseThenLogistic").build(folded);
    net::GpuNetwork gpu;
    ASSERT_TRUE(gpu.Prepare(folded.Graph())) << gpu.Error();
    EXPECT_EQ(gpu.PassCount(), 2u);
    // The first convolution's plain result has no texture, because its pass writes the values
    // after HardSwish.
    EXPECT_EQ(gpu.TensorTexture(folded.Graph().operators[0].output), 0u);
    GraphBuilder residual(1u);
    Named("DepthwiseReluThenResidualAdd").build(residual);
    ASSERT_TRUE(gpu.Prepare(residual.Graph())) << gpu.Error();
    EXPECT_EQ(gpu.PassCount(), 1u);
    GraphBuilder constantAddend(1u);
    Named("ConvThenConstantResidualAdd").build(constantAddend);
    ASSERT_TRUE(gpu.Prepare(constantAddend.Graph())) << gpu.Error();
    EXPECT_EQ(gpu.PassCount(), 1u);
    GraphBuilder readTwice(1u);
    Named("ReluReadTwice").build(readTwice);
    ASSERT_TRUE(gpu.Prepare(readTwice.Graph())) << gpu.Error();
    // Three operators and three passes: Relu stays apart because t is read again, and the addition
    // is not folded either.
    EXPECT_EQ(gpu.PassCount(), 3u);
    gpu.Release();
}

TEST(GpuNetwork, ReleaseFreesEveryGlObjectAndAnotherPrepareWorksAgain) {
    Context().MakeCurrent();
    ASSERT_TRUE(ffgl::InitGlewOnce());
    GraphBuilder builder(3u);
    Named("SqueezeAndExcite").build(builder);
    const NetworkGraph& graph = builder.Graph();
    const Shape shape = graph.tensors[static_cast<size_t>(graph.input)].shape;
    const std::vector<float> input = nettest::RandomValues(builder.Random(), shape[1] * shape[2] * shape[3], 1.0f);
    const GLuint inputTexture = nettest::TensorTexture(shape, input);
    // Counted after the loader and the input texture are in place, so that a later difference
    // comes from the rounds below.
    const std::vector<int> before = LiveGlObjects();
    net::GpuNetwork gpu;
    // The second round shows that Prepare works after a Release and that nothing piles up from one
    // round to the next.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(gpu.Prepare(graph)) << gpu.Error();
        gpu.Run(inputTexture);
        // The output can be read with the input's shape because this graph ends in a product with
        // its own input.
        const nettest::Difference d =
            nettest::Compare(nettest::ReadTensor(gpu.Output(), shape), net::CpuRun(graph, input).values);
        EXPECT_LE(d.largest, kOperatorTolerance * std::max(1.0f, d.scale)) << "round " << round;
        gpu.Release();
        EXPECT_EQ(CountDifference(before, LiveGlObjects()), "") << "round " << round;
    }
    EXPECT_EQ(gpu.Output(), 0u);
    glDeleteTextures(1, &inputTexture);
}

TEST(GpuNetwork, RefusesATensorWiderThanTheLargestTextureAndKeepsNothing) {
    Context().MakeCurrent();
    ASSERT_TRUE(ffgl::InitGlewOnce());
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    GraphBuilder builder(2u);
    // With a limit of 16384 the width is 8193. One slice would fit, but eight channels need two,
    // and 2 x 8193 = 16386 is just too wide. The size follows the driver's limit, so the case
    // holds on any machine.
    const Shape wide{1, 1, maxSize / 2 + 1, 8};  // two slices side by side: wider than allowed
    builder.Add(Op(K::Relu), {builder.Input(wide)}, wide);
    const std::vector<int> before = LiveGlObjects();
    net::GpuNetwork gpu;
    EXPECT_FALSE(gpu.Prepare(builder.Graph()));
    EXPECT_NE(gpu.Error().find("larger than"), std::string::npos) << gpu.Error();
    // The message must stay on one line.
    EXPECT_EQ(gpu.Error().find('\n'), std::string::npos);
    EXPECT_FALSE(gpu.IsPrepared());
    EXPECT_EQ(gpu.Output(), 0u);
    // A refused Prepare must give back whatever it had already created, as no Release follows
    // here.
    EXPECT_EQ(CountDifference(before, LiveGlObjects()), "");
    gpu.Run(0);  // nothing to run
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
