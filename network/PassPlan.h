// The GPU runner's plan of a graph, plain C++: which operators become fragment passes (an
// activation folded into the pass before it, a residual addition into the convolution before
// it), each pass's program text and uniforms, the constants read as textures, and every
// weighted pass's weights laid out in one uniform buffer at aligned offsets.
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
    std::array<int, 2> pad{}, stride{1, 1}, window{1, 1};
    std::array<float, 2> scale{};
    // The program: a fragment resource and the #define lines in front of it.
    std::string resource;
    std::string lines;
    // Where its weights start in the weight buffer (a multiple of the range alignment), in
    // vec4, and how many vec4 they take; -1 and 0 for a pass without weights. The range bound
    // for the pass is the programs' whole block from there.
    int weightOffset = -1;
    int weightVec4s = 0;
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
