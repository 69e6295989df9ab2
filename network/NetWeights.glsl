// The weights of a convolution-like pass, uploaded once into a uniform buffer: the pass binds
// the range of the output slice it draws, so uW[k] is that slice's k-th vec4. Read as uniforms
// at an index every fragment shares, they cost far less than texture fetches.
#ifndef WEIGHT_VEC4S
#define WEIGHT_VEC4S 1024
#endif
layout(std140) uniform Weights
{
    vec4 uW[WEIGHT_VEC4S];
};

// The window of a convolution-like pass: taps, stride and dilation, x then y.
uniform ivec2 uKernel;
uniform ivec2 uStride;
uniform ivec2 uDilation;
