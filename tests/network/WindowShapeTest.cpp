// The windowed operators' shape rules against sizes worked out by hand from TensorFlow Lite's
// definitions: where SAME puts its padding, what VALID leaves, a window that does not fit, and
// the transposed convolution's trimmed overhang.
#include "network/WindowShape.h"

#include <gtest/gtest.h>

namespace {

struct WindowCase {
    const char* what;
    NetPadding padding;
    // Dilation spreads the taps, so the window spans (window - 1) * dilation + 1 inputs: 3 taps at
    // dilation 2 span 5.
    int in, window, stride, dilation;
    int64_t out;
    int before;  // checked only where the output fits
};

// SAME gives in / stride rounded up; its total padding is (out - 1) * stride + span - in, at least
// 0, and half of it, rounded down, goes before. For 8 inputs, window 3, stride 2: out 4, total 3 *
// 2 + 3 - 8 = 1, before 0. VALID gives (in - span) / stride + 1, so 10, 2 and 4 make 8 / 4 + 1 =
// 3.
const WindowCase kWindowCases[] = {
    {"same, even window: total 1, nothing before", NetPadding::Same, 4, 2, 1, 1, 4, 0},
    {"same, odd window: total 2", NetPadding::Same, 5, 3, 1, 1, 5, 1},
    {"same, stride 2 on an even size: total 1", NetPadding::Same, 8, 3, 2, 1, 4, 0},
    {"same, stride 2 on an odd size: total 2", NetPadding::Same, 9, 3, 2, 1, 5, 1},
    {"same, dilation 2: a five-tap window", NetPadding::Same, 8, 3, 1, 2, 8, 2},
    {"same, a window wider than the input", NetPadding::Same, 3, 7, 1, 1, 3, 3},
    {"valid: only the places the window fits", NetPadding::Valid, 7, 2, 2, 1, 3, 0},
    {"valid, dilation 3 over exactly its span", NetPadding::Valid, 7, 3, 1, 3, 1, 0},
    {"valid, stride larger than the window", NetPadding::Valid, 10, 2, 4, 1, 3, 0},
    {"valid, a window wider than the input", NetPadding::Valid, 3, 5, 1, 1, -1, 0},
    {"a single value", NetPadding::Same, 1, 3, 2, 1, 1, 1},
};

TEST(WindowShape, OutputSizeAndPaddingBeforeFollowTheRules) {
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(net::WindowOutputSize(c.padding, c.in, c.window, c.stride, c.dilation), c.out);
        // The case with out -1 stops here, so its before value is not compared.
        if (c.out >= 1) {
            EXPECT_EQ(net::PaddingBefore(c.in, static_cast<int>(c.out), c.window, c.stride, c.dilation), c.before);
        }
    }
}

TEST(WindowShape, LargeSizesDoNotOverflow) {
    // Size plus stride is 4294966000, past the range of a 32-bit int, so rounding up by adding
    // them needs a wider type.
    EXPECT_EQ(net::WindowOutputSize(NetPadding::Same, 2147483000, 3, 2147483000, 1), 1);
    EXPECT_LT(net::WindowOutputSize(NetPadding::Valid, 16384, 16384, 16384, 16384), 1);
    EXPECT_EQ(net::TransposeOutputSize(16384, 16384, 16384, NetPadding::Valid), int64_t{16384} * 16383 + 16384);
}

struct TransposeCase {
    const char* what;
    NetPadding padding;
    int in, window, stride;
    int64_t out;
    int before;
};

// VALID gives (in - 1) * stride + window. SAME then trims what a forward SAME window would pad on
// the same input: 5 inputs with window 2 and stride 2 make 10, the padding is 2 * 2 + 2 - 5 = 1,
// and 9 remain. Half the trim, rounded down, comes off before, here 0.
const TransposeCase kTransposeCases[] = {
    {"same, kernel equal to the stride: doubled", NetPadding::Same, 4, 2, 2, 8, 0},
    {"same, an odd size is not doubled", NetPadding::Same, 5, 2, 2, 9, 0},
    {"same, a 3-tap window trims 2, one before", NetPadding::Same, 5, 3, 2, 9, 1},
    {"same, stride 1 keeps the size", NetPadding::Same, 6, 3, 1, 6, 1},
    {"valid: the whole overhang kept", NetPadding::Valid, 3, 4, 2, 8, 0},
    {"valid, stride 1", NetPadding::Valid, 6, 3, 1, 8, 0},
};

TEST(WindowShape, TransposedConvolutionTrimsOnlyUnderSame) {
    for (const TransposeCase& c : kTransposeCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(net::TransposeOutputSize(c.in, c.window, c.stride, c.padding), c.out);
        EXPECT_EQ(net::TransposePaddingBefore(c.in, c.window, c.stride, c.padding), c.before);
    }
}

}  // namespace
