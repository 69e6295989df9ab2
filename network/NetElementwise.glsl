#version 410 core
// Add or multiply two tensors of one shape, or a tensor and one value per channel.
#include "network/NetTensor.glsl"

uniform sampler2D uA;
uniform sampler2D uB;
uniform bool uMultiply;
uniform bool uBroadcast;  // uB holds one value per channel

void main()
{
    ivec3 o = OutputCoord();
    vec4 a = TensorAt(uA, uOut, o.x, o.y, o.z);
    vec4 b = uBroadcast ? texelFetch(uB, ivec2(o.z, 0), 0) : TensorAt(uB, uOut, o.x, o.y, o.z);
    Emit(uMultiply ? a * b : a + b, o);
}
