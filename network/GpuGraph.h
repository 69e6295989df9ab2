// The graph as the GPU runner runs it: the same results from operators a fragment pass does
// more cheaply.
#pragma once

#include "network/NetworkGraph.h"

namespace net {

// A transposed convolution whose kernel equals its stride and which pads nothing before its
// first output scatters every input pixel onto a block of outputs of its own: it becomes a 1 x 1
// convolution at the input's size, one output channel per tap and channel, then a depth-to-space
// read. Drawn directly, each output fragment picks its tap's weights by its own position (a
// gather per weight on a software renderer) and there are block-size times more of them. The
// new tensors are appended; every tensor the graph had keeps its index.
NetworkGraph GraphForGpu(const NetworkGraph& graph);

}  // namespace net
