// The GPU runner's plan of a graph, plain C++: which operators become fragment passes (an
// activation folded into the pass before it, a residual addition into the convolution before
// it), each pass's program and uniforms, the constants read as textures, and the weights of
// every output slice of a weighted pass laid out in one uniform buffer at aligned offsets.
// Sizes, strides, dilations and paddings are uniforms; a program is specialised by what was
// measured to run faster as constants on a software renderer (which runs both sides of a branch
// on a uniform and does not unroll a loop of uniform length): the activations, the window's
// taps, a convolution's input slices, and whether a weighted pass draws one output slice at a
// time.
#pragma once

#include "network/NetworkGraph.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace net {

// What the driver allows, and the size of the weights' uniform block the programs declare.
struct PlanLimits {
    int maxTextureSize = 16384;
    int blockVec4s = 4096;     // every program's Weights block, in vec4 (at most the driver's block size)
    int rangeAlignment = 256;  // GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, in bytes
};

struct PlannedPass {
    NetOperator op;
    int post = 0;  // the folded activation operator, as NetTensor.glsl's Following()
    // A folded residual addition after a convolution-like pass: the other operand and the
    // addition's own fused activation.
    int addend = -1;
    NetActivation addActivation = NetActivation::None;
    int output = -1;
    std::array<int, 4> inShape{}, in2Shape{}, outShape{};
    // Uniforms of the window and resize passes, x then y.
    std::array<int, 2> pad{}, stride{1, 1}, window{1, 1}, dilation{1, 1};
    std::array<float, 2> scale{};
    // The program: a fragment resource and the #define lines in front of it.
    std::string resource;
    std::string lines;
    // Where the weights of a weighted pass's first output slice start in the weight buffer, in
    // vec4 (-1 for a pass without weights), how many vec4 a slice's row takes, and the distance
    // from one slice's row to the next, a multiple of the range alignment. A pass with a large
    // output draws one slice at a time (perSlice), binding the programs' whole block from its
    // slice's row; a small one draws whole, its block bound from the first row holding them all.
    int weightOffset = -1;
    int rowVec4s = 0;
    int rowStride = 0;
    bool perSlice = false;
};

struct PassPlan {
    std::vector<PlannedPass> passes;
    // The constant tensors the passes read as textures (operands of additions and products,
    // folded residual addends), each once.
    std::vector<int> textureConstants;
    // The weight buffer's floats: every weighted pass's rows at its offset, zeros between, and
    // after the last one room for a whole block.
    std::vector<float> weights;
};

// The plan, or empty with `error` saying in one line what does not fit the limits (a tensor
// or constant wider than a texture, weights larger than the block).
std::optional<PassPlan> PlanPasses(const NetworkGraph& graph, const PlanLimits& limits, std::string& error);

// The tensors a pass samples: its data (and second operand), and its folded addend.
std::vector<int> SampledTensors(const PlannedPass& pass);

}  // namespace net
