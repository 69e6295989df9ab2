// The CPU reference of the person-segmentation network: every operator as a plain loop over
// TensorFlow Lite's reference kernels in float32, and the whole graph run in list order.
#pragma once

#include "network/NetworkGraph.h"

#include <vector>

namespace net {

// Each operator writes `out`, whose shape the caller has set (the graph's output shape).
void CpuConv2D(const NetTensor& in, const NetTensor& filter, const NetTensor* bias, const NetOperator& op,
               NetTensor& out);
void CpuDepthwiseConv2D(const NetTensor& in, const NetTensor& filter, const NetTensor* bias, const NetOperator& op,
                        NetTensor& out);
void CpuTransposeConvBias(const NetTensor& in, const NetTensor& filter, const NetTensor& bias, const NetOperator& op,
                          NetTensor& out);
// Add and Mul: b has a's shape or [1, 1, 1, C].
void CpuElementwise(const NetTensor& a, const NetTensor& b, const NetOperator& op, NetTensor& out);
void CpuAveragePool2D(const NetTensor& in, const NetOperator& op, NetTensor& out);
void CpuMean(const NetTensor& in, NetTensor& out);
void CpuResizeBilinear(const NetTensor& in, const NetOperator& op, NetTensor& out);
void CpuDepthToSpace(const NetTensor& in, const NetOperator& op, NetTensor& out);
// HardSwish, Logistic and Relu.
void CpuActivation(const NetTensor& in, const NetOperator& op, NetTensor& out);

// Any one operator of the graph on the given tensors (indexed as the graph's).
void CpuRunOperator(const NetOperator& op, std::vector<NetTensor>& tensors);

// Runs the graph on `input` (the input tensor's values, NHWC) and returns every tensor of the
// graph with its values: constants as they are, the input and every operator's output.
std::vector<NetTensor> CpuRunAll(const NetworkGraph& graph, const std::vector<float>& input);
// The output tensor alone.
NetTensor CpuRun(const NetworkGraph& graph, const std::vector<float>& input);

// The fused activation applied to one value.
float Activate(float x, NetActivation activation);

}  // namespace net
