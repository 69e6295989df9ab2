#version 410 core
// Depth to space: output place (x, y) takes its channels from input place (x, y) / block, from
// the run of channels its position in the block selects.
#include "network/NetTensor.glsl"

uniform sampler2D uInput;
uniform ivec3 uIn;
uniform ivec2 uStride;  // the block: x, y
uniform int uChannels;  // the output's channels

void main()
{
    ivec3 o = OutputCoord();
    ivec2 at = ivec2(o.x, o.y) / uStride;
    ivec2 inBlock = ivec2(o.x, o.y) - at * uStride;
    int first = (inBlock.y * uStride.x + inBlock.x) * uChannels + 4 * o.z;
    vec4 v = vec4(0.0);
    for (int k = 0; k < 4; ++k) {
        if (4 * o.z + k >= uChannels) break;
        int c = first + k;
        v[k] = TensorAt(uInput, uIn, at.x, at.y, c / 4)[c % 4];
    }
    Emit(v, o);
}
