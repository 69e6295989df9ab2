#include "network/PassPlan.h"

#include "network/TensorLayout.h"
#include "network/WindowShape.h"

#include <algorithm>

namespace net {
namespace {

// The weight buffer holds at most this many vec4 (64 MiB).
constexpr int64_t kMaxWeightVec4s = int64_t{1} << 22;
// Weighted passes with at least this many output places draw one slice at a time: the draws'
// own cost is then small against what reading the weights at a shared index saves. Between the
// two models' layer sizes (64 x 64 and 128 x 72), so that both need the same programs.
constexpr int64_t kPerSlicePlaces = 128 * 64;

// Convolution weights [Cout, kh, kw, Cin] and bias as NetConv.glsl reads them: the row of output
// slice s (`stride` vec4 after the one before) holds four vec4 per tap and input slice (vec4 k:
// input channel 4i + k for the four output channels), then the bias. Channels past the
// tensors' are zero.
void ConvRows(const NetTensor& filter, const NetTensor* bias, size_t stride, float* rows) {
    const int outC = filter.shape[0], kh = filter.shape[1], kw = filter.shape[2], inC = filter.shape[3];
    const int inSlices = TensorSlices(inC);
    const size_t width = static_cast<size_t>(kh * kw * inSlices * 4 + 1);
    for (int o = 0; o < outC; ++o) {
        float* row = rows + static_cast<size_t>(o / 4) * stride * 4;
        for (int tap = 0; tap < kh * kw; ++tap)
            for (int i = 0; i < inC; ++i)
                row[static_cast<size_t>(tap * inSlices * 4 + i) * 4 + o % 4] =
                    filter.values[(static_cast<size_t>(o) * kh * kw + tap) * inC + i];
        if (bias) row[(width - 1) * 4 + o % 4] = bias->values[static_cast<size_t>(o)];
    }
}

// Depthwise weights [1, kh, kw, C] and bias as NetDepthwise.glsl reads them: the row of output
// slice s holds one vec4 per tap, then the bias.
void DepthwiseRows(const NetTensor& filter, const NetTensor* bias, size_t stride, float* rows) {
    const int kh = filter.shape[1], kw = filter.shape[2], c = filter.shape[3];
    const size_t width = static_cast<size_t>(kh * kw + 1);
    for (int o = 0; o < c; ++o) {
        float* row = rows + static_cast<size_t>(o / 4) * stride * 4;
        for (int tap = 0; tap < kh * kw; ++tap)
            row[static_cast<size_t>(tap) * 4 + o % 4] = filter.values[static_cast<size_t>(tap) * c + o];
        if (bias) row[(width - 1) * 4 + o % 4] = bias->values[static_cast<size_t>(o)];
    }
}

// The vec4 of one output slice's row of a weighted pass.
int64_t RowVec4s(const NetOperator& op, const NetTensor& filter) {
    const int64_t taps = int64_t{filter.shape[1]} * filter.shape[2];
    if (op.kind == NetOpKind::DepthwiseConv2D) return taps + 1;
    return taps * TensorSlices(filter.shape[3]) * 4 + 1;
}

// NetTensor.glsl's Following() code of an activation operator.
int FollowingCode(NetOpKind kind) {
    switch (kind) {
        case NetOpKind::Relu:
            return 1;
        case NetOpKind::HardSwish:
            return 2;
        case NetOpKind::Logistic:
            return 3;
        default:
            return 0;
    }
}

bool IsActivation(NetOpKind kind) { return FollowingCode(kind) != 0; }

bool IsWeighted(NetOpKind kind) {
    return kind == NetOpKind::Conv2D || kind == NetOpKind::DepthwiseConv2D || kind == NetOpKind::TransposeConvBias;
}

std::string Define(const char* name, int value) {
    return "#define " + std::string(name) + " " + std::to_string(value) + "\n";
}

void PlanUniforms(const NetworkGraph& graph, PlannedPass& pass) {
    const NetOperator& op = pass.op;
    const int inW = pass.inShape[2], inH = pass.inShape[1], outW = pass.outShape[2], outH = pass.outShape[1];
    switch (op.kind) {
        case NetOpKind::Conv2D:
        case NetOpKind::DepthwiseConv2D: {
            const std::array<int, 4>& filter = graph.tensors[static_cast<size_t>(op.inputs[1])].shape;
            pass.pad = {PaddingBefore(inW, outW, filter[2], op.strideW, op.dilationW),
                        PaddingBefore(inH, outH, filter[1], op.strideH, op.dilationH)};
            pass.stride = {op.strideW, op.strideH};
            pass.dilation = {op.dilationW, op.dilationH};
            break;
        }
        case NetOpKind::TransposeConvBias: {
            const std::array<int, 4>& filter = graph.tensors[static_cast<size_t>(op.inputs[1])].shape;
            pass.pad = {TransposePaddingBefore(inW, filter[2], op.strideW, op.padding),
                        TransposePaddingBefore(inH, filter[1], op.strideH, op.padding)};
            pass.stride = {op.strideW, op.strideH};
            break;
        }
        case NetOpKind::AveragePool2D:
            pass.pad = {PaddingBefore(inW, outW, op.filterW, op.strideW, 1),
                        PaddingBefore(inH, outH, op.filterH, op.strideH, 1)};
            pass.stride = {op.strideW, op.strideH};
            pass.window = {op.filterW, op.filterH};
            break;
        case NetOpKind::Mean:
            pass.window = {inW, inH};
            break;
        case NetOpKind::DepthToSpace:
            pass.stride = {op.strideW, op.strideH};
            break;
        case NetOpKind::ResizeBilinear:
            // As the reference computes them, in float, so both sample the same positions.
            pass.scale = {static_cast<float>(inW) / static_cast<float>(outW),
                          static_cast<float>(inH) / static_cast<float>(outH)};
            if (op.alignCorners && outW > 1) pass.scale[0] = static_cast<float>(inW - 1) / static_cast<float>(outW - 1);
            if (op.alignCorners && outH > 1) pass.scale[1] = static_cast<float>(inH - 1) / static_cast<float>(outH - 1);
            break;
        default:
            break;
    }
}

// A convolution's input slice count: a define up to eight, so the slice loop unrolls (the
// network runs a fifth cheaper on a software renderer than with every count a uniform, though
// a first draw then takes longer to turn into machine code); past eight the compiler keeps
// the loop anyway, and the uniform lets passes of every larger count share one program. So
// does a convolution of one place (a squeeze-and-excite block's), where unrolling saves nothing.
std::string InputSlices(const PlannedPass& pass) {
    const int slices = TensorSlices(pass.inShape[3]);
    const bool onePlace = pass.inShape[1] == 1 && pass.inShape[2] == 1;
    return slices <= 8 && !onePlace ? Define("IN_SLICES", slices) : std::string();
}

// The program of a pass: its operator kind's resource with the defines it is specialised by.
void PlanProgram(const NetworkGraph& graph, const PlanLimits& limits, PlannedPass& pass) {
    const NetOperator& op = pass.op;
    std::string& lines = pass.lines;
    lines = Define("ACT", static_cast<int>(op.activation)) + Define("POST", pass.post);
    if (pass.addend >= 0) lines += Define("ADDEND", 1) + Define("ADD_ACT", static_cast<int>(pass.addActivation));
    if (IsWeighted(op.kind)) {
        const NetTensor& filter = graph.tensors[static_cast<size_t>(op.inputs[1])];
        lines += Define("WEIGHT_VEC4S", limits.blockVec4s) + Define("KH", filter.shape[1]) +
                 Define("KW", filter.shape[2]) + Define("PER_SLICE", pass.perSlice);
    }
    switch (op.kind) {
        case NetOpKind::Conv2D:
            pass.resource = "network/NetConv.glsl";
            lines += InputSlices(pass);
            break;
        case NetOpKind::TransposeConvBias:
            pass.resource = "network/NetTransposeConv.glsl";
            lines += InputSlices(pass);
            break;
        case NetOpKind::DepthwiseConv2D:
            pass.resource = "network/NetDepthwise.glsl";
            lines += Define("MULT", op.depthMultiplier);
            break;
        case NetOpKind::Add:
        case NetOpKind::Mul:
            pass.resource = "network/NetElementwise.glsl";
            lines +=
                Define("MUL", op.kind == NetOpKind::Mul) +
                Define("BROADCAST", pass.in2Shape[1] * pass.in2Shape[2] == 1 && pass.inShape[1] * pass.inShape[2] != 1);
            break;
        case NetOpKind::AveragePool2D:
        case NetOpKind::Mean:
            pass.resource = "network/NetPool.glsl";
            break;
        case NetOpKind::ResizeBilinear:
            pass.resource = "network/NetResize.glsl";
            break;
        case NetOpKind::DepthToSpace:
            pass.resource = "network/NetDepthToSpace.glsl";
            break;
        case NetOpKind::HardSwish:
        case NetOpKind::Logistic:
        case NetOpKind::Relu:
            pass.resource = "network/NetActivation.glsl";
            break;
    }
}

std::string SizeText(int64_t width, int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

std::vector<int> SampledTensors(const PlannedPass& pass) {
    std::vector<int> sampled{pass.op.inputs[0]};
    if (pass.op.kind == NetOpKind::Add || pass.op.kind == NetOpKind::Mul) sampled.push_back(pass.op.inputs[1]);
    if (pass.addend >= 0) sampled.push_back(pass.addend);
    return sampled;
}

std::optional<PassPlan> PlanPasses(const NetworkGraph& graph, const PlanLimits& limits, std::string& error) {
    const auto tensorAt = [&](int index) -> const NetTensor& { return graph.tensors[static_cast<size_t>(index)]; };
    PassPlan plan;
    std::vector<PlannedPass>& passes = plan.passes;
    std::vector<int> readers(graph.tensors.size(), 0);
    for (const NetOperator& op : graph.operators)
        for (int input : op.inputs)
            if (input >= 0) ++readers[static_cast<size_t>(input)];
    for (const NetOperator& op : graph.operators) {
        const int source = op.inputs.empty() ? -1 : op.inputs[0];
        // Whether the last pass's output is read by this operator alone and by nothing after it.
        const auto foldsInto = [&](int tensor) {
            return !passes.empty() && passes.back().output == tensor && passes.back().addend < 0 &&
                   readers[static_cast<size_t>(tensor)] == 1 && tensor != graph.output;
        };
        if (op.kind == NetOpKind::Add && !passes.empty() && IsWeighted(passes.back().op.kind)) {
            const int a = op.inputs[0], b = op.inputs[1];
            const int other = foldsInto(a) ? b : foldsInto(b) ? a : -1;
            if (other >= 0 && other != passes.back().output && tensorAt(other).shape == tensorAt(op.output).shape) {
                passes.back().addend = other;
                passes.back().addActivation = op.activation;
                passes.back().output = op.output;
                continue;
            }
        }
        if (IsActivation(op.kind) && foldsInto(source) && passes.back().post == 0) {
            passes.back().post = FollowingCode(op.kind);
            passes.back().output = op.output;
            continue;
        }
        PlannedPass pass;
        pass.op = op;
        pass.output = op.output;
        pass.post = IsActivation(op.kind) ? FollowingCode(op.kind) : 0;
        pass.inShape = tensorAt(source).shape;
        if (op.inputs.size() > 1 && op.inputs[1] >= 0) pass.in2Shape = tensorAt(op.inputs[1]).shape;
        pass.outShape = tensorAt(op.output).shape;
        PlanUniforms(graph, pass);
        passes.push_back(pass);
    }

    const int64_t maxSize = limits.maxTextureSize;
    const int64_t alignment = std::max(1, (limits.rangeAlignment + 15) / 16);  // in vec4
    std::vector<bool> uploaded(graph.tensors.size(), false);
    int64_t weightEnd = 0;  // vec4
    for (PlannedPass& pass : passes) {
        const NetTensor& out = tensorAt(pass.output);
        const int64_t width = TensorTextureWidth(out.shape), height = out.shape[1];
        if (width > maxSize || height > maxSize) {
            error = "tensor " + out.name + " needs a " + SizeText(width, height) + " texture, larger than " +
                    std::to_string(maxSize);
            return std::nullopt;
        }
        for (const int t : SampledTensors(pass)) {
            const NetTensor& tensor = tensorAt(t);
            if (!tensor.IsConstant() || uploaded[static_cast<size_t>(t)]) continue;
            if (TensorTextureWidth(tensor.shape) > maxSize || tensor.shape[1] > maxSize) {
                error = "constant " + tensor.name + " does not fit a texture";
                return std::nullopt;
            }
            uploaded[static_cast<size_t>(t)] = true;
            plan.textureConstants.push_back(t);
        }
        if (!IsWeighted(pass.op.kind)) continue;
        const NetTensor& filter = tensorAt(pass.op.inputs[1]);
        const int64_t row = RowVec4s(pass.op, filter);
        if (row > limits.blockVec4s) {
            error = "the weights of " + filter.name + " need " + std::to_string(row * 16) +
                    " bytes per output slice, more than the uniform block of " +
                    std::to_string(int64_t{limits.blockVec4s} * 16);
            return std::nullopt;
        }
        const int64_t offset = (weightEnd + alignment - 1) / alignment * alignment;
        const int64_t stride = (row + alignment - 1) / alignment * alignment;
        weightEnd = offset + stride * TensorSlices(pass.outShape[3]);
        if (weightEnd > kMaxWeightVec4s) {
            error = "the weights need more than " + std::to_string(kMaxWeightVec4s * 16) + " bytes";
            return std::nullopt;
        }
        pass.weightOffset = static_cast<int>(offset);
        pass.rowVec4s = static_cast<int>(row);
        pass.rowStride = static_cast<int>(stride);
        const int64_t slices = TensorSlices(pass.outShape[3]);
        pass.perSlice = int64_t{pass.outShape[1]} * pass.outShape[2] >= kPerSlicePlaces ||
                        stride * (slices - 1) + row > limits.blockVec4s;
    }
    for (PlannedPass& pass : passes) PlanProgram(graph, limits, pass);

    // Every range binds a whole block, so the buffer reaches a block past the last row's start.
    if (weightEnd > 0) plan.weights.assign(static_cast<size_t>(weightEnd + limits.blockVec4s) * 4, 0.0f);
    for (const PlannedPass& pass : passes) {
        if (pass.weightOffset < 0) continue;
        const NetOperator& op = pass.op;
        const NetTensor& filter = tensorAt(op.inputs[1]);
        const NetTensor* bias = op.inputs.size() > 2 && op.inputs[2] >= 0 ? &tensorAt(op.inputs[2]) : nullptr;
        float* rows = plan.weights.data() + static_cast<size_t>(pass.weightOffset) * 4;
        const size_t stride = static_cast<size_t>(pass.rowStride);
        if (op.kind == NetOpKind::DepthwiseConv2D)
            DepthwiseRows(filter, bias, stride, rows);
        else
            ConvRows(filter, bias, stride, rows);
    }
    return plan;
}

}  // namespace net
