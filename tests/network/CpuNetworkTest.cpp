// The CPU reference of the network against values worked out by hand from TensorFlow Lite's
// rules: where SAME padding goes, which taps a pool counts, where a transposed convolution
// puts its taps, the resize's positions under each flag pair, the activations' definitions.
#include "HandWorkedConvolutions.h"
#include "network/CpuNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

NetTensor Tensor(std::array<int, 4> shape, std::vector<float> values = {}) {
    NetTensor t;
    t.shape = shape;
    t.values = std::move(values);
    return t;
}

// 0, 1, 2, ... over a tensor's elements.
NetTensor Ramp(std::array<int, 4> shape) {
    NetTensor t = Tensor(shape);
    for (int i = 0; i < t.Elements(); ++i) t.values.push_back(static_cast<float>(i));
    return t;
}

TEST(CpuNetworkConv, SameStrideTwoOnAnEvenSizeStartsAtTheFirstValueAndPadsAfter) {
    // A 2x2 sum over a 4x4 ramp with stride 2 and a 3x3 filter of ones at SAME: the windows
    // start at rows and columns 0 and 2 (total padding 1, all of it after).
    const NetTensor in = Ramp({1, 4, 4, 1});
    const NetTensor filter = Tensor({1, 3, 3, 1}, std::vector<float>(9, 1.0f));
    const NetTensor bias = Tensor({1, 1, 1, 1}, {0.5f});
    NetOperator op;
    op.kind = NetOpKind::Conv2D;
    op.padding = NetPadding::Same;
    op.strideW = op.strideH = 2;
    NetTensor out = Tensor({1, 2, 2, 1});
    net::CpuConv2D(in, filter, &bias, op, out);
    // (0,0): rows 0-2, columns 0-2 of the ramp; (1,1): rows 2-3, columns 2-3.
    EXPECT_FLOAT_EQ(out.values[0], 0 + 1 + 2 + 4 + 5 + 6 + 8 + 9 + 10 + 0.5f);
    EXPECT_FLOAT_EQ(out.values[3], 10 + 11 + 14 + 15 + 0.5f);
    op.activation = NetActivation::Relu6;
    net::CpuConv2D(in, filter, &bias, op, out);
    EXPECT_FLOAT_EQ(out.values[0], 6.0f);
}

TEST(CpuNetworkConv, DepthwiseMultiplierGivesEachInputChannelItsOwnOutputs) {
    const NetTensor in = Tensor({1, 1, 1, 2}, {2.0f, 3.0f});
    const NetTensor filter = Tensor({1, 1, 1, 4}, {1.0f, 10.0f, 100.0f, 1000.0f});
    NetOperator op;
    op.kind = NetOpKind::DepthwiseConv2D;
    op.depthMultiplier = 2;
    NetTensor out = Tensor({1, 1, 1, 4});
    net::CpuDepthwiseConv2D(in, filter, nullptr, op, out);
    EXPECT_EQ(out.values, (std::vector<float>{2.0f, 20.0f, 300.0f, 3000.0f}));
}

TEST(CpuNetworkConv, TransposedConvolutionScattersEachInputOverItsStrideBlockAndAddsTheBias) {
    // 2x2 filter, stride 2, SAME on a 2x2 input: each input value fills its own 2x2 block.
    const NetTensor in = Tensor({1, 2, 2, 1}, {1.0f, 2.0f, 3.0f, 4.0f});
    const NetTensor filter = Tensor({1, 2, 2, 1}, {1.0f, 10.0f, 100.0f, 1000.0f});
    const NetTensor bias = Tensor({1, 1, 1, 1}, {0.5f});
    NetOperator op;
    op.kind = NetOpKind::TransposeConvBias;
    op.padding = NetPadding::Same;
    op.strideW = op.strideH = 2;
    NetTensor out = Tensor({1, 4, 4, 1});
    net::CpuTransposeConvBias(in, filter, bias, op, out);
    EXPECT_FLOAT_EQ(out.values[0], 1.5f);      // (0,0): input (0,0), tap (0,0)
    EXPECT_FLOAT_EQ(out.values[1], 10.5f);     // (0,1): tap (0,1)
    EXPECT_FLOAT_EQ(out.values[4], 100.5f);    // (1,0): tap (1,0)
    EXPECT_FLOAT_EQ(out.values[15], 4000.5f);  // (3,3): input (1,1), tap (1,1)
    // 3x3 filter of ones, stride 2, SAME on 2 values: output 4 wide, no padding before, so
    // output 2 gets the overlapping taps of both inputs and the second input's last tap falls
    // outside.
    const NetTensor row = Tensor({1, 1, 2, 1}, {1.0f, 2.0f});
    const NetTensor ones = Tensor({1, 1, 3, 1}, {1.0f, 1.0f, 1.0f});
    const NetTensor zero = Tensor({1, 1, 1, 1}, {0.0f});
    NetTensor out4 = Tensor({1, 1, 4, 1});
    net::CpuTransposeConvBias(row, ones, zero, op, out4);
    EXPECT_EQ(out4.values, (std::vector<float>{1.0f, 1.0f, 3.0f, 2.0f}));
}

// Every output of the hand-worked asymmetric cases: the filter's layout [out, height, width,
// in] (or [1, height, width, in * multiplier]) read as TensorFlow Lite writes it.
TEST(CpuNetworkConv, AsymmetricFiltersOfDistinctWeightsGiveTheHandWorkedOutputs) {
    for (const nettest::HandWorkedConvolution& c : nettest::HandWorkedConvolutions()) {
        const NetTensor out = net::CpuRun(c.Graph(), c.input.values);
        ASSERT_EQ(out.values.size(), c.expected.values.size()) << c.name;
        for (size_t i = 0; i < out.values.size(); ++i)
            EXPECT_FLOAT_EQ(out.values[i], c.expected.values[i]) << c.name << " at " << i;
    }
}

TEST(CpuNetworkPool, AveragePoolCountsOnlyTheTapsInsideTheInput) {
    const NetTensor in = Ramp({1, 3, 3, 1});
    NetOperator op;
    op.kind = NetOpKind::AveragePool2D;
    op.padding = NetPadding::Same;
    op.filterW = op.filterH = 3;
    NetTensor out = Tensor({1, 3, 3, 1});
    net::CpuAveragePool2D(in, op, out);
    EXPECT_FLOAT_EQ(out.values[0], (0 + 1 + 3 + 4) / 4.0f);  // a corner: four taps inside
    EXPECT_FLOAT_EQ(out.values[4], 4.0f);                    // the centre: all nine
    NetTensor mean = Tensor({1, 1, 1, 1});
    net::CpuMean(in, mean);
    EXPECT_FLOAT_EQ(mean.values[0], 4.0f);
}

TEST(CpuNetworkResize, EachFlagPairSamplesWhereTensorFlowLiteDoes) {
    // One row 0, 10, 20, 30 to 8 columns, and to 3 with align corners.
    const NetTensor in = Tensor({1, 1, 4, 1}, {0.0f, 10.0f, 20.0f, 30.0f});
    NetOperator op;
    op.kind = NetOpKind::ResizeBilinear;
    NetTensor out = Tensor({1, 1, 8, 1});
    net::CpuResizeBilinear(in, op, out);  // position x / 2, the last ones clamped at 30
    EXPECT_EQ(out.values, (std::vector<float>{0, 5, 10, 15, 20, 25, 30, 30}));
    op.halfPixelCenters = true;  // (x + 0.5) / 2 - 0.5: -0.25 clamps to 0 and keeps the value
    net::CpuResizeBilinear(in, op, out);
    EXPECT_EQ(out.values, (std::vector<float>{0, 2.5f, 7.5f, 12.5f, 17.5f, 22.5f, 27.5f, 30}));
    op.halfPixelCenters = false;
    op.alignCorners = true;  // corners on corners: scale 3 / 2
    NetTensor three = Tensor({1, 1, 3, 1});
    net::CpuResizeBilinear(in, op, three);
    EXPECT_EQ(three.values, (std::vector<float>{0, 15, 30}));
}

TEST(CpuNetworkActivation, HardSwishLogisticAndReluAsDefined) {
    const NetTensor in = Tensor({1, 1, 1, 5}, {-4.0f, -1.0f, 0.0f, 1.0f, 4.0f});
    NetTensor out = Tensor(in.shape);
    NetOperator op;
    op.kind = NetOpKind::HardSwish;
    net::CpuActivation(in, op, out);
    EXPECT_EQ(out.values, (std::vector<float>{0.0f, -1.0f / 3.0f, 0.0f, 4.0f / 6.0f, 4.0f}));
    op.kind = NetOpKind::Logistic;
    net::CpuActivation(in, op, out);
    EXPECT_FLOAT_EQ(out.values[2], 0.5f);
    EXPECT_FLOAT_EQ(out.values[4], 1.0f / (1.0f + std::exp(-4.0f)));
    op.kind = NetOpKind::Relu;
    net::CpuActivation(in, op, out);
    EXPECT_EQ(out.values, (std::vector<float>{0, 0, 0, 1, 4}));
}

TEST(CpuNetworkElementwise, BroadcastsOneValuePerChannel) {
    const NetTensor a = Ramp({1, 2, 1, 2});
    const NetTensor b = Tensor({1, 1, 1, 2}, {10.0f, -1.0f});
    NetOperator op;
    op.kind = NetOpKind::Mul;
    NetTensor out = Tensor(a.shape);
    net::CpuElementwise(a, b, op, out);
    EXPECT_EQ(out.values, (std::vector<float>{0, -1, 20, -3}));
    op.kind = NetOpKind::Add;
    op.activation = NetActivation::Relu;
    net::CpuElementwise(a, b, op, out);
    EXPECT_EQ(out.values, (std::vector<float>{10, 0, 12, 2}));
}

}  // namespace
