#version 410 core
// A depthwise convolution: output channel c from input channel c / multiplier under the
// window, one output slice per draw. The slice's weights: one vec4 per tap, then the bias.
#include "network/NetTensor.glsl"
#include "network/NetWeights.glsl"

uniform sampler2D uInput;
uniform ivec3 uIn;
uniform ivec2 uPad;  // padding before the first tap: x, y
uniform int uMultiplier;

// The four input values output slice s reads at (x, y).
vec4 Source(int x, int y, int s)
{
    if (uMultiplier == 1) return TensorAt(uInput, uIn, x, y, s);
    vec4 v;
    for (int k = 0; k < 4; ++k) {
        int c = (s * 4 + k) / uMultiplier;
        v[k] = TensorAt(uInput, uIn, x, y, c / 4)[c % 4];
    }
    return v;
}

void main()
{
    ivec3 o = SliceCoord();
    vec4 sum = uW[uKernel.x * uKernel.y];
    for (int ky = 0; ky < uKernel.y; ++ky) {
        int y = o.y * uStride.y - uPad.y + ky * uDilation.y;
        if (y < 0 || y >= uIn.y) continue;
        for (int kx = 0; kx < uKernel.x; ++kx) {
            int x = o.x * uStride.x - uPad.x + kx * uDilation.x;
            if (x < 0 || x >= uIn.x) continue;
            sum += uW[ky * uKernel.x + kx] * Source(x, y, o.z);
        }
    }
    Emit(sum, o);
}
