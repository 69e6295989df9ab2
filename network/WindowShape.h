// The shape rules of the windowed operators, as TensorFlow Lite computes them: the output size
// of a window sliding over an axis under SAME or VALID, the padding before its first tap, and
// the same two for the transposed convolution. The model reader, both runners and the planner
// all take them from here.
#pragma once

#include "network/NetworkGraph.h"

#include <cstdint>

namespace net {

// Values along one axis of a window of `window` taps spaced `dilation` apart sliding over
// `in` values at `stride` (TensorFlow Lite's ComputeOutSize): ceil(in / stride) under SAME,
// the places where the whole window fits under VALID. Below 1 when the window does not fit.
int64_t WindowOutputSize(NetPadding padding, int in, int window, int stride, int dilation);
// The padding before the first tap: the total padding that makes `out` windows fit over `in`
// values, the smaller half before (0 for a VALID output size).
int PaddingBefore(int in, int out, int window, int stride, int dilation);
// The transposed convolution (see NetworkGraph.h): its output size along an axis, and the
// padding before its first output (SAME trims the overhang past the last stride step).
int64_t TransposeOutputSize(int in, int window, int stride, NetPadding padding);
int TransposePaddingBefore(int in, int window, int stride, NetPadding padding);

}  // namespace net
