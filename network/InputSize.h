// The graph at another input size: the same operators and weights, every data tensor's shape
// worked out again from the new input by the operators' own rules, so that both runners can
// run the network on a picture of another shape (a portrait crop, say).
#pragma once

#include "network/NetworkGraph.h"

#include <optional>
#include <string>

namespace net {

// The graph with input [1, height, width, 3], or empty with `error` saying in one line why
// the network cannot run at that size. What follows the input:
// - convolutions, pools and the transposed convolution slide their windows as at any size;
//   a pool whose window covered its whole input (a global pool) covers the new one;
// - a resize keeps its ratio of output to input size, rounded to whole values;
// - additions and products need operands of one shape again (or one value per channel), and
//   a constant operand of a spatial size cannot follow, so such a graph keeps its own size.
std::optional<NetworkGraph> GraphAtInputSize(const NetworkGraph& graph, int width, int height, std::string& error);

}  // namespace net
