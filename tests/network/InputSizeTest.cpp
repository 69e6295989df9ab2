// The graph at another input size: every shape worked out again by the operators' rules (the
// small model's stride-2 convolution, global pool, halving resize and doubling transposed
// convolution), the CPU reference running on it, and sizes the network cannot take refused.
#include "TestModel.h"
#include "network/CpuNetwork.h"
#include "network/InputSize.h"
#include "network/TfliteModel.h"

#include <gtest/gtest.h>

namespace {

NetworkGraph SmallGraph() {
    const std::vector<uint8_t> bytes = BuildTestModel(SmallSegmentationModel()).bytes;
    std::string error;
    std::optional<NetworkGraph> graph = ReadTfliteModel(bytes.data(), bytes.size(), error);
    if (!graph) ADD_FAILURE() << error;
    return graph ? std::move(*graph) : NetworkGraph{};
}

std::array<int, 4> ShapeNamed(const NetworkGraph& graph, const std::string& name) {
    for (const NetTensor& t : graph.tensors)
        if (t.name == name) return t.shape;
    ADD_FAILURE() << "no tensor " << name;
    return {};
}

TEST(InputSize, EveryShapeFollowsTheNewInput) {
    const NetworkGraph graph = SmallGraph();
    std::string error;
    // 16 wide, 12 high: the convolution halves it, the pool stays global, the resize halves
    // again and the transposed convolution doubles, but for its SAME trim of an odd size.
    const std::optional<NetworkGraph> sized = net::GraphAtInputSize(graph, 16, 12, error);
    ASSERT_TRUE(sized) << error;
    EXPECT_EQ(ShapeNamed(*sized, "input"), (std::array<int, 4>{1, 12, 16, 3}));
    EXPECT_EQ(ShapeNamed(*sized, "conv1"), (std::array<int, 4>{1, 6, 8, 4}));
    EXPECT_EQ(ShapeNamed(*sized, "pool"), (std::array<int, 4>{1, 1, 1, 4}));
    EXPECT_EQ(ShapeNamed(*sized, "resize"), (std::array<int, 4>{1, 3, 4, 4}));
    EXPECT_EQ(ShapeNamed(*sized, "segmentation"), (std::array<int, 4>{1, 5, 8, 1}));
    EXPECT_EQ(ShapeNamed(*sized, "conv1/filter"), ShapeNamed(graph, "conv1/filter"));
    for (const NetOperator& op : sized->operators) {
        if (op.kind != NetOpKind::AveragePool2D) continue;
        EXPECT_EQ(op.filterW, 8);
        EXPECT_EQ(op.filterH, 6);
    }
    // The reference runs on it, and at the graph's own size the graph is unchanged.
    const std::vector<float> input(16 * 12 * 3, 0.5f);
    EXPECT_EQ(net::CpuRun(*sized, input).values.size(), 5u * 8u);
    const std::optional<NetworkGraph> same = net::GraphAtInputSize(graph, 8, 8, error);
    ASSERT_TRUE(same) << error;
    for (size_t t = 0; t < graph.tensors.size(); ++t) EXPECT_EQ(same->tensors[t].shape, graph.tensors[t].shape);
}

TEST(InputSize, RefusesSizesTheNetworkCannotTakeInOneLine) {
    const NetworkGraph graph = SmallGraph();
    for (const auto& size : {std::array<int, 2>{0, 8}, {8, -1}, {kMaxNetDimension + 1, 8}, {16384, 16384}}) {
        std::string error;
        EXPECT_FALSE(net::GraphAtInputSize(graph, size[0], size[1], error)) << size[0] << "x" << size[1];
        EXPECT_NE(error.find("cannot run at"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
