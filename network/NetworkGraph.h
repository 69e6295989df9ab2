// A person-segmentation network as both runners see it: float tensors in NHWC order and a list
// of operators with TensorFlow Lite's semantics, checked and ready to run in list order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// How a convolution or pool places its window: SAME pads so the output is ceil(in / stride),
// padding split with the smaller half before; VALID uses no padding.
enum class NetPadding { Same, Valid };

// The activation fused into an operator's output.
enum class NetActivation { None, Relu, ReluN1To1, Relu6, Tanh };

enum class NetOpKind {
    Conv2D,             // inputs: data, filter [Cout, kh, kw, Cin], bias [Cout] (may be absent: -1)
    DepthwiseConv2D,    // inputs: data, filter [1, kh, kw, Cin * depthMultiplier], bias
    TransposeConvBias,  // inputs: data, filter [Cout, kh, kw, Cin], bias [Cout] (see below)
    Add,                // inputs: a, b (same shape, or b broadcast over H and W: [1, 1, 1, C])
    Mul,                // as Add
    AveragePool2D,      // inputs: data; window filterW x filterH, counts only the inside taps
    Mean,               // inputs: data; over H and W (the only axes these models reduce)
    ResizeBilinear,     // inputs: data; to outH x outW
    HardSwish,          // x * relu6(x + 3) / 6
    Logistic,           // 1 / (1 + exp(-x))
    Relu,               // max(x, 0)
    DepthToSpace,       // inputs: data; block strideW x strideH (see below)
};

// TransposeConvBias: input pixel i and filter tap k add to output pixel i * stride - before + k
// (per axis). VALID: before = 0, output stride * (in - 1) + k. SAME trims the overhang past the
// last stride step: trim = max(0, k - (in - 1) % stride - 1), before = trim / 2 (rounded down),
// output stride * (in - 1) + k - trim. Output pixels outside [0, output) are dropped.

// DepthToSpace: output pixel (y, x) channel c is input pixel (y / strideH, x / strideW) channel
// ((y % strideH) * strideW + x % strideW) * C + c, for the output's C channels; the output may
// end before input size times block (the rows and columns past it are dropped).

// A tensor: its shape is always four dimensions [N, H, W, C] for data (N is 1), [Cout, kh, kw,
// Cin] for filters and [1, 1, 1, C] for biases. Constant tensors (filters, biases, constant
// operands) hold their values, dequantised to float; the others hold none.
struct NetTensor {
    std::string name;
    std::array<int, 4> shape{1, 1, 1, 1};
    std::vector<float> values;

    bool IsConstant() const { return !values.empty(); }
    int Elements() const { return shape[0] * shape[1] * shape[2] * shape[3]; }
};

struct NetOperator {
    NetOpKind kind = NetOpKind::Relu;
    std::vector<int> inputs;  // tensor indices; -1 for an absent optional input
    int output = -1;

    // Convolutions, transposed convolution and pooling.
    NetPadding padding = NetPadding::Valid;
    int strideW = 1, strideH = 1;
    int dilationW = 1, dilationH = 1;
    int depthMultiplier = 1;
    int filterW = 1, filterH = 1;  // pooling window
    NetActivation activation = NetActivation::None;

    // ResizeBilinear.
    bool alignCorners = false;
    bool halfPixelCenters = false;

    // Mean.
    bool keepDims = true;
};

// The whole graph: one float input [1, H, W, 3] and one float output [1, H, W, C]. Every
// operator's inputs are constants, the graph input or outputs of earlier operators, and every
// shape is consistent, so a runner needs no checks of its own.
struct NetworkGraph {
    std::vector<NetTensor> tensors;
    std::vector<NetOperator> operators;
    int input = -1;
    int output = -1;
};
