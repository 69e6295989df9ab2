// The graph the GPU runner runs against the graph it was given, both on the CPU reference: a
// transposed convolution that scatters each input onto a block of its own becomes a 1 x 1
// convolution and a depth-to-space read with the same outputs; any other is left as it is.
#include "network/CpuNetwork.h"
#include "network/GpuGraph.h"
#include "network/WindowShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct TransposeCase {
    const char* name;
    int height, width, inChannels, outChannels, kernelH, kernelW, strideH, strideW;
    NetPadding padding;
    bool split;  // whether the GPU graph splits it
};

NetTensor Random(const char* name, std::array<int, 4> shape, std::mt19937& random, bool constant) {
    NetTensor t;
    t.name = name;
    t.shape = shape;
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    if (constant)
        for (int i = 0; i < t.Elements(); ++i) t.values.push_back(value(random));
    return t;
}

// Input, filter, bias, output, and a logistic after it (the models end so), as one graph.
NetworkGraph TransposeGraph(const TransposeCase& c, std::mt19937& random) {
    NetOperator op;
    op.kind = NetOpKind::TransposeConvBias;
    op.padding = c.padding;
    op.strideH = c.strideH;
    op.strideW = c.strideW;
    op.inputs = {0, 1, 2};
    op.output = 3;
    NetOperator logistic;
    logistic.kind = NetOpKind::Logistic;
    logistic.inputs = {3};
    logistic.output = 4;
    const std::array<int, 4> out{
        1, static_cast<int>(net::TransposeOutputSize(c.height, c.kernelH, c.strideH, c.padding)),
        static_cast<int>(net::TransposeOutputSize(c.width, c.kernelW, c.strideW, c.padding)), c.outChannels};
    NetworkGraph graph;
    graph.tensors = {Random("in", {1, c.height, c.width, c.inChannels}, random, false),
                     Random("filter", {c.outChannels, c.kernelH, c.kernelW, c.inChannels}, random, true),
                     Random("bias", {1, 1, 1, c.outChannels}, random, true), Random("up", out, random, false),
                     Random("out", out, random, false)};
    graph.operators = {op, logistic};
    graph.input = 0;
    graph.output = 4;
    return graph;
}

TEST(GpuGraph, BlockScatteringTransposedConvolutionsSplitWithTheSameOutputs) {
    using P = NetPadding;
    const TransposeCase cases[] = {
        // The models' last layer: 2 x 2, stride 2, one output channel.
        {"Kernel2Stride2OneChannel", 6, 8, 16, 1, 2, 2, 2, 2, P::Same, true},
        // SAME on an odd size drops the last row and column of blocks, nothing before.
        {"Kernel2Stride2SameOddSize", 5, 3, 3, 5, 2, 2, 2, 2, P::Same, true},
        {"Kernel2Stride2ValidEightChannels", 3, 4, 6, 8, 2, 2, 2, 2, P::Valid, true},
        {"Kernel3Stride3Valid", 3, 2, 4, 2, 3, 3, 3, 3, P::Valid, true},
        {"Kernel2x3Stride2x3", 4, 3, 5, 3, 2, 3, 2, 3, P::Valid, true},
        // Overlapping taps, taps that do not reach every output, padding before, or nothing
        // to gain: drawn as they are.
        {"Kernel3Stride2", 4, 4, 4, 3, 3, 3, 2, 2, P::Same, false},
        {"Kernel2Stride3", 3, 3, 4, 3, 2, 2, 3, 3, P::Valid, false},
        {"Kernel3Stride3SamePadsBefore", 4, 4, 4, 3, 3, 3, 3, 3, P::Same, false},
        {"Kernel1Stride1", 4, 5, 4, 3, 1, 1, 1, 1, P::Valid, false},
    };
    std::mt19937 random(7);
    for (const TransposeCase& c : cases) {
        const NetworkGraph graph = TransposeGraph(c, random);
        const NetworkGraph gpu = net::GraphForGpu(graph);
        std::vector<NetOpKind> kinds;
        for (const NetOperator& op : gpu.operators) kinds.push_back(op.kind);
        const std::vector<NetOpKind> expected =
            c.split ? std::vector<NetOpKind>{NetOpKind::Conv2D, NetOpKind::DepthToSpace, NetOpKind::Logistic}
                    : std::vector<NetOpKind>{NetOpKind::TransposeConvBias, NetOpKind::Logistic};
        EXPECT_EQ(kinds, expected) << c.name;
        ASSERT_EQ(gpu.output, graph.output) << c.name;
        ASSERT_GE(gpu.tensors.size(), graph.tensors.size()) << c.name;
        for (size_t t = 0; t < graph.tensors.size(); ++t)
            EXPECT_EQ(gpu.tensors[t].shape, graph.tensors[t].shape) << c.name << " tensor " << t;

        std::vector<float> input(static_cast<size_t>(c.height) * c.width * c.inChannels);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        for (float& v : input) v = value(random);
        const std::vector<NetTensor> want = net::CpuRunAll(graph, input);
        const std::vector<NetTensor> got = net::CpuRunAll(gpu, input);
        // Before the logistic, where a wrong tap would show most.
        const std::vector<float>& a = want[3].values;
        const std::vector<float>& b = got[3].values;
        ASSERT_EQ(a.size(), b.size()) << c.name;
        for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-5f) << c.name << " at " << i;
    }
}

TEST(GpuGraph, DepthToSpaceTakesEachBlockPlacesRunOfChannels) {
    // One input place of 2 x 2 blocks of 3 channels: output (y, x) channel c is input channel
    // (2y + x) * 3 + c.
    NetTensor in;
    in.shape = {1, 1, 1, 12};
    for (int i = 0; i < 12; ++i) in.values.push_back(static_cast<float>(i));
    NetOperator op;
    op.kind = NetOpKind::DepthToSpace;
    op.strideH = op.strideW = 2;
    NetTensor out;
    out.shape = {1, 2, 2, 3};
    net::CpuDepthToSpace(in, op, out);
    EXPECT_EQ(out.values, in.values);
    // Dropping the last column keeps the rows' own runs.
    out.shape = {1, 2, 1, 3};
    net::CpuDepthToSpace(in, op, out);
    EXPECT_EQ(out.values, (std::vector<float>{0, 1, 2, 6, 7, 8}));
}

}  // namespace
