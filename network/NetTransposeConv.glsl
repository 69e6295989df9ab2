#version 410 core
// A transposed convolution with bias: one output slice at one place gathers every input place
// whose scattered filter reaches it. The slice's row of weights as NetConv.glsl's.
#include "network/NetTensor.glsl"
#include "network/NetWeights.glsl"

uniform sampler2D uInput;
uniform ivec3 uIn;
#ifndef IN_SLICES  // defined where its loop pays to unroll
#define IN_SLICES uIn.z
#endif
uniform ivec2 uPad;  // output padding before the first scattered tap: x, y

void main()
{
    ivec3 o = WeightedCoord();
    int row = RowStart(o.z);
    vec4 sum = uW[row + KH * KW * IN_SLICES * 4];
    // Only every stride-th tap lands here: the first one is the output place's remainder.
    ivec2 first = (ivec2(o.x, o.y) + uPad) % uStride;
    for (int ky = first.y; ky < KH; ky += uStride.y) {
        int y = (o.y + uPad.y - ky) / uStride.y;
        if (y < 0 || y >= uIn.y) continue;
        for (int kx = first.x; kx < KW; kx += uStride.x) {
            int x = (o.x + uPad.x - kx) / uStride.x;
            if (x < 0 || x >= uIn.x) continue;
            int w = row + (ky * KW + kx) * IN_SLICES * 4;
            for (int i = 0; i < IN_SLICES; ++i) {
                vec4 v = TensorAt(uInput, uIn, x, y, i);
                sum += mat4(uW[w], uW[w + 1], uW[w + 2], uW[w + 3]) * v;
                w += 4;
            }
        }
    }
    Emit(sum, o);
}
