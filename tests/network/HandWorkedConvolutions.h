// Convolutions worked out by hand, for both network runners: asymmetric filters whose every
// weight is distinct, so a runner that swapped the filter's height and width, or its input and
// output channels, computes other numbers. Each weight is a code of its own position in the
// filter, and the input is a few single values among zeros, so each output is one or two
// weights times an input value plus the bias, readable as digits.
#pragma once

#include "network/NetworkGraph.h"

#include <string>
#include <vector>

namespace nettest {

struct HandWorkedConvolution {
    std::string name;
    NetOperator op;
    NetTensor input, filter, bias;
    NetTensor expected;  // the output, worked out by hand

    // The one-operator graph: tensor 0 the input, 1 the filter, 2 the bias, 3 the output.
    NetworkGraph Graph() const {
        NetworkGraph graph;
        NetTensor output = expected;
        output.values.clear();
        graph.tensors = {input, filter, bias, output};
        graph.operators = {op};
        graph.operators[0].inputs = {0, 1, 2};
        graph.operators[0].output = 3;
        graph.input = 0;
        graph.output = 3;
        return graph;
    }
};

inline NetTensor HandTensor(const char* name, std::array<int, 4> shape, std::vector<float> values) {
    NetTensor t;
    t.name = name;
    t.shape = shape;
    t.values = std::move(values);
    return t;
}

inline std::vector<HandWorkedConvolution> HandWorkedConvolutions() {
    std::vector<HandWorkedConvolution> cases;

    // Conv2D, filter [3 out, 2 high, 3 wide, 2 in], stride 2, SAME, input 3 x 4 x 2, output
    // 2 x 2 x 3. Weight (o, fy, fx, i) = 1000 (o+1) + 100 (fy+1) + 10 (fx+1) + (i+1).
    // SAME: rows (2-1)*2 + 2 - 3 = 1 padding, columns (2-1)*2 + 3 - 4 = 1, none of it before, so
    // output (y, x) reads input rows 2y + fy and columns 2x + fx. The input's values:
    //   (0,1) channel 0 = 1: in window (0,0) at tap fy 0, fx 1      -> 1121 for o = 0
    //   (1,2) channel 1 = 2: in window (0,0) at fy 1, fx 2          -> 2 * 1232 = 2464
    //                        and in window (0,1) at fy 1, fx 0      -> 2 * 1212 = 2424
    //   (2,0) channel 1 = -1: in window (1,0) at fy 0, fx 0         -> -1112
    //   (2,3) channel 0 = 3: in window (1,1) at fy 0, fx 1          -> 3 * 1121 = 3363
    // Output channels 1 and 2 add 1000 and 2000 to every weight: (0,0) 1121 + 2464 = 3585,
    // 2121 + 4464 = 6585, 3121 + 6464 = 9585; (0,1) 2424, 4424, 6424; (1,0) -1112, -2112,
    // -3112; (1,1) 3363, 6363, 9363. Bias 0.5, -0.25, 0.125.
    {
        HandWorkedConvolution c;
        c.name = "Conv2x3Stride2Same";
        c.op.kind = NetOpKind::Conv2D;
        c.op.padding = NetPadding::Same;
        c.op.strideW = c.op.strideH = 2;
        c.input = HandTensor("input", {1, 3, 4, 2},
                             {
                                 0, 0,  1, 0, 0, 0, 0, 0,  // row 0: (x, channel) pairs
                                 0, 0,  0, 0, 0, 2, 0, 0,  // row 1
                                 0, -1, 0, 0, 0, 0, 3, 0,  // row 2
                             });
        c.filter = HandTensor("filter", {3, 2, 3, 2},
                              {
                                  1111, 1112, 1121, 1122, 1131, 1132, 1211, 1212, 1221, 1222, 1231, 1232,  // o 0
                                  2111, 2112, 2121, 2122, 2131, 2132, 2211, 2212, 2221, 2222, 2231, 2232,  // o 1
                                  3111, 3112, 3121, 3122, 3131, 3132, 3211, 3212, 3221, 3222, 3231, 3232,  // o 2
                              });
        c.bias = HandTensor("bias", {1, 1, 1, 3}, {0.5f, -0.25f, 0.125f});
        c.expected = HandTensor("output", {1, 2, 2, 3},
                                {
                                    3585.5f, 6584.75f, 9585.125f, 2424.5f, 4423.75f, 6424.125f,     // row 0
                                    -1111.5f, -2112.25f, -3111.875f, 3363.5f, 6362.75f, 9363.125f,  // row 1
                                });
        cases.push_back(c);
    }

    // DepthwiseConv2D, filter [1, 3 high, 2 wide, 4], depth multiplier 2 (input channel i feeds
    // outputs 2i and 2i+1), stride 1, SAME, input 3 x 3 x 2, output 3 x 3 x 4. Weight
    // (fy, fx, o) = 100 (fy+1) + 10 (fx+1) + (o+1). SAME: rows 3 - 1 = 2 padding, one before;
    // columns 2 - 1 = 1, none before; so output (y, x) reads input (y - 1 + fy, x + fx), and an
    // input value at (r, s) reaches output (r + 1 - fy, s - fx) through tap (fy, fx):
    //   (1,1) channel 0 = 1 -> outputs 0, 1: (2,1) 111 112, (2,0) 121 122, (1,1) 211 212,
    //                          (1,0) 221 222, (0,1) 311 312, (0,0) 321 322
    //   (0,2) channel 0 = 3 -> outputs 0, 1: (1,2) 333 336, (1,1) 363 366, (0,2) 633 636,
    //                          (0,1) 663 666 (fy 2 would reach row -1)
    //   (2,2) channel 1 = 2 -> outputs 2, 3: (2,2) 426 428, (2,1) 446 448, (1,2) 626 628,
    //                          (1,1) 646 648 (fy 0 would reach row 3)
    // Summed: (0,1) 311 + 663 = 974, 312 + 666 = 978; (1,1) 211 + 363 = 574, 212 + 366 = 578.
    // Bias 0.5, -0.5, 0.25, -0.25.
    {
        HandWorkedConvolution c;
        c.name = "Depthwise3x2Multiplier2Same";
        c.op.kind = NetOpKind::DepthwiseConv2D;
        c.op.padding = NetPadding::Same;
        c.op.depthMultiplier = 2;
        c.input = HandTensor("input", {1, 3, 3, 2},
                             {
                                 0, 0, 0, 0, 3, 0,  // row 0: (x, channel) pairs
                                 0, 0, 1, 0, 0, 0,  // row 1
                                 0, 0, 0, 0, 0, 2,  // row 2
                             });
        c.filter = HandTensor("filter", {1, 3, 2, 4},
                              {
                                  111, 112, 113, 114, 121, 122, 123, 124,  // fy 0: (fx, o)
                                  211, 212, 213, 214, 221, 222, 223, 224,  // fy 1
                                  311, 312, 313, 314, 321, 322, 323, 324,  // fy 2
                              });
        c.bias = HandTensor("bias", {1, 1, 1, 4}, {0.5f, -0.5f, 0.25f, -0.25f});
        c.expected = HandTensor("output", {1, 3, 3, 4},
                                {
                                    321.5f, 321.5f, 0.25f,   -0.25f,   // (0,0)
                                    974.5f, 977.5f, 0.25f,   -0.25f,   // (0,1)
                                    633.5f, 635.5f, 0.25f,   -0.25f,   // (0,2)
                                    221.5f, 221.5f, 0.25f,   -0.25f,   // (1,0)
                                    574.5f, 577.5f, 646.25f, 647.75f,  // (1,1)
                                    333.5f, 335.5f, 626.25f, 627.75f,  // (1,2)
                                    121.5f, 121.5f, 0.25f,   -0.25f,   // (2,0)
                                    111.5f, 111.5f, 446.25f, 447.75f,  // (2,1)
                                    0.5f,   -0.5f,  426.25f, 427.75f,  // (2,2)
                                });
        cases.push_back(c);
    }

    // The transposed convolution with bias, filter [2 out, 3 high, 2 wide, 2 in], stride 2,
    // SAME, input 2 x 2 x 2. Output rows: 2 * (2-1) + 3 minus the overhang 3 - (2-1) % 2 - 1
    // = 1, so 4, none trimmed before; columns 2 * (2-1) + 2 = 4, nothing trimmed. Input (r, s)
    // adds its value times tap (fy, fx) to output (2r + fy, 2s + fx). Weight (o, fy, fx, i) =
    // 1000 (o+1) + 100 (fy+1) + 10 (fx+1) + (i+1).
    //   (0,1) channel 0 = 1  -> rows 0-2, columns 2-3: (fy, fx-2) weights 1111, 1121, 1211, ...
    //   (1,1) channel 1 = 2  -> rows 2-3, columns 2-3: 2 * 1112, 2 * 1122, 2 * 1212, 2 * 1222
    //                           (its row 4 falls outside and is dropped)
    //   (1,0) channel 0 = -1 -> rows 2-3, columns 0-1: -1111, -1121, -1211, -1221
    // Row 2, columns 2-3 gets both of the first two: 1311 + 2224 = 3535 and 1321 + 2244 = 3565
    // (output 1: 2311 + 4224 = 6535, 2321 + 4244 = 6565). Rows 0-1, columns 0-1 get no tap and
    // keep the bias 0.5, -0.25.
    {
        HandWorkedConvolution c;
        c.name = "TransposeConv3x2Stride2Same";
        c.op.kind = NetOpKind::TransposeConvBias;
        c.op.padding = NetPadding::Same;
        c.op.strideW = c.op.strideH = 2;
        c.input = HandTensor("input", {1, 2, 2, 2},
                             {
                                 0, 0, 1, 0,   // row 0: (x, channel) pairs
                                 -1, 0, 0, 2,  // row 1
                             });
        c.filter = HandTensor("filter", {2, 3, 2, 2},
                              {
                                  1111, 1112, 1121, 1122, 1211, 1212, 1221, 1222, 1311, 1312, 1321, 1322,  // o 0
                                  2111, 2112, 2121, 2122, 2211, 2212, 2221, 2222, 2311, 2312, 2321, 2322,  // o 1
                              });
        c.bias = HandTensor("bias", {1, 1, 1, 2}, {0.5f, -0.25f});
        c.expected =
            HandTensor("output", {1, 4, 4, 2},
                       {
                           0.5f,     -0.25f,    0.5f,     -0.25f,    1111.5f, 2110.75f, 1121.5f, 2120.75f,  // row 0
                           0.5f,     -0.25f,    0.5f,     -0.25f,    1211.5f, 2210.75f, 1221.5f, 2220.75f,  // row 1
                           -1110.5f, -2111.25f, -1120.5f, -2121.25f,                                        // row 2
                           3535.5f,  6534.75f,  3565.5f,  6564.75f,                                         //
                           -1210.5f, -2211.25f, -1220.5f, -2221.25f,                                        // row 3
                           2424.5f,  4423.75f,  2444.5f,  4443.75f,                                         //
                       });
        cases.push_back(c);
    }
    return cases;
}

}  // namespace nettest
