// The weights of a convolution-like pass, uploaded once into a uniform buffer, one row per output
// slice: a pass with a large output draws one slice at a time (PER_SLICE) with the range of that
// slice's row bound, so every fragment reads the weights at the same index; a small one draws
// whole and reads its slice's row uRowStride vec4 apart. The window's size is a define (its
// loops unrolled), its stride and dilation uniforms.
#ifndef WEIGHT_VEC4S
#define WEIGHT_VEC4S 1024
#endif
#ifndef KH
#define KH 1
#define KW 1
#endif
#ifndef PER_SLICE
#define PER_SLICE 0
#endif
layout(std140) uniform Weights
{
    vec4 uW[WEIGHT_VEC4S];
};
uniform int uRowStride;
uniform ivec2 uStride;    // x, y
uniform ivec2 uDilation;  // x, y

// This fragment's output position, as OutputCoord().
ivec3 WeightedCoord()
{
#if PER_SLICE
    return SliceCoord();
#else
    return OutputCoord();
#endif
}

// Where the row of output slice s starts in the bound range.
int RowStart(int s)
{
#if PER_SLICE
    return 0;
#else
    return s * uRowStride;
#endif
}
