#version 410 core
// Add or multiply two tensors of one shape, or a tensor and one value per channel.
#include "network/NetTensor.glsl"
#ifndef MUL
#define MUL 0
#endif
#ifndef BROADCAST
#define BROADCAST 0
#endif

uniform sampler2D uA;
uniform sampler2D uB;

void main()
{
    ivec3 o = OutputCoord();
    vec4 a = TensorAt(uA, uOut, o.x, o.y, o.z);
#if BROADCAST
    vec4 b = texelFetch(uB, ivec2(o.z, 0), 0);
#else
    vec4 b = TensorAt(uB, uOut, o.x, o.y, o.z);
#endif
#if MUL
    Emit(a * b, o);
#else
    Emit(a + b, o);
#endif
}
