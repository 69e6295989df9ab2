#version 410 core
// A depthwise convolution: output channel c from input channel c / MULT under the window. The
// slice's row of weights: one vec4 per tap, then the bias.
#include "network/NetTensor.glsl"
#include "network/NetWeights.glsl"
#ifndef MULT
#define MULT 1
#endif

uniform sampler2D uInput;
uniform ivec3 uIn;
uniform ivec2 uPad;  // padding before the first tap: x, y

// The four input values output slice s reads at (x, y).
vec4 Source(int x, int y, int s)
{
#if MULT == 1
    return TensorAt(uInput, uIn, x, y, s);
#else
    vec4 v;
    for (int k = 0; k < 4; ++k) {
        int c = (s * 4 + k) / MULT;
        v[k] = TensorAt(uInput, uIn, x, y, c / 4)[c % 4];
    }
    return v;
#endif
}

void main()
{
    ivec3 o = WeightedCoord();
    int row = RowStart(o.z);
    vec4 sum = uW[row + KH * KW];
    for (int ky = 0; ky < KH; ++ky) {
        int y = o.y * uStride.y - uPad.y + ky * uDilation.y;
        if (y < 0 || y >= uIn.y) continue;
        for (int kx = 0; kx < KW; ++kx) {
            int x = o.x * uStride.x - uPad.x + kx * uDilation.x;
            if (x < 0 || x >= uIn.x) continue;
            sum += uW[row + ky * KW + kx] * Source(x, y, o.z);
        }
    }
    Emit(sum, o);
}
