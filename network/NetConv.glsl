#version 410 core
// A convolution: one output slice at one place from every input slice under the window. The
// slice's row of weights: four vec4 per tap and input slice, then the bias.
#include "network/NetTensor.glsl"
#include "network/NetWeights.glsl"

uniform sampler2D uInput;
uniform ivec3 uIn;
#ifndef IN_SLICES  // defined where its loop pays to unroll
#define IN_SLICES uIn.z
#endif
uniform ivec2 uPad;  // padding before the first tap: x, y

void main()
{
    ivec3 o = WeightedCoord();
    int row = RowStart(o.z);
    vec4 sum = uW[row + KH * KW * IN_SLICES * 4];
    for (int ky = 0; ky < KH; ++ky) {
        int y = o.y * uStride.y - uPad.y + ky * uDilation.y;
        if (y < 0 || y >= uIn.y) continue;
        for (int kx = 0; kx < KW; ++kx) {
            int x = o.x * uStride.x - uPad.x + kx * uDilation.x;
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
