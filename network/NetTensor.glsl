// Tensor textures as every network pass reads and writes them: tensor [1, H, W, C] is a texture
// W * ceil(C / 4) wide and H tall, channel slices of four side by side, tensor row 0 at the top
// (so a tensor of up to four channels is a plain picture). Channels past C hold zero. Sizes
// are uniforms, so one program serves passes of any size; the activations are defines, as a
// software renderer runs both sides of a branch on a uniform.
uniform ivec3 uOut;       // output width, height, slices
uniform bvec4 uLastMask;  // the channels the last output slice holds (false for its padding)
uniform int uSlice;       // the slice a pass drawn one slice at a time writes
out vec4 fragColor;

#ifndef ACT
#define ACT 0
#endif
#ifndef POST
#define POST 0
#endif
#ifndef ADDEND
#define ADDEND 0
#define ADD_ACT 0
#endif
#if ADDEND
uniform sampler2D uAddend;  // a tensor of the output's shape added last (a residual connection)
#endif

// This fragment's output position: x, y (tensor row) and slice.
ivec3 OutputCoord()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    // A float division (the integer one is done lane by lane on a software renderer): the texel
    // centre's quotient stays at least half a texel's share away from the next integer.
    int s = int(gl_FragCoord.x / float(uOut.x));
    return ivec3(p.x - s * uOut.x, uOut.y - 1 - p.y, s);
}

// The same for a pass drawn one slice at a time: the slice is uniform, so everything indexed
// by it (the weights) is read once for all fragments instead of per fragment.
ivec3 SliceCoord()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    return ivec3(p.x - uSlice * uOut.x, uOut.y - 1 - p.y, uSlice);
}

// Slice s at (x, y) of a tensor of the given width, height and slices.
vec4 TensorAt(sampler2D t, ivec3 size, int x, int y, int s)
{
    return texelFetch(t, ivec2(s * size.x + x, size.y - 1 - y), 0);
}

// 0 none, 1 relu, 2 relu between -1 and 1, 3 relu6, 4 tanh.
vec4 Fused(vec4 v, int kind)
{
    if (kind == 1) return max(v, 0.0);
    if (kind == 2) return clamp(v, -1.0, 1.0);
    if (kind == 3) return clamp(v, 0.0, 6.0);
    if (kind == 4) return tanh(v);
    return v;
}

// A following activation operator folded into this pass: 0 none, 1 relu, 2 hard swish,
// 3 logistic.
vec4 Following(vec4 v, int kind)
{
    if (kind == 1) return max(v, 0.0);
    if (kind == 2) return v * min(vec4(6.0), max(vec4(0.0), v + 3.0)) / 6.0;
    if (kind == 3) return 1.0 / (1.0 + exp(-v));
    return v;
}

// Writes the pass's result at o with the fused and folded activations, the folded residual
// addition (with its own fused activation) and the padding zeroed.
void Emit(vec4 v, ivec3 o)
{
    v = Following(Fused(v, ACT), POST);
#if ADDEND
    v = Fused(v + TensorAt(uAddend, uOut, o.x, o.y, o.z), ADD_ACT);
#endif
    // A select, not a product, so that nothing undefined in the padding survives as NaN.
    fragColor = o.z == uOut.z - 1 ? mix(vec4(0.0), v, uLastMask) : v;
}
