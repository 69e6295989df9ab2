#version 410 core
// The picture at the model's input size as the edge refinement's guide: stretched and upright
// as the model input, the premultiplied colour, but each texel averaging a grid of taps over
// its footprint, so that the guide of a large picture does not alias and the refined edge
// sits where the picture's is.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 inputMaxUV;  // the part of the input texture that holds the picture
uniform vec2 inputSize;   // texels of the picture
uniform vec2 modelSize;

// Taps per axis, 1..4: a constant of each program, one per count, as loops of a constant length
// unroll and sample faster (1.5 to 2 times on llvmpipe) than loops to a uniform's.
#ifndef TAPS
#define TAPS 1
#endif

void main() {
    vec2 footprint = 1.0 / modelSize;
    // Taps stay half a texel inside the picture, so none blends in what lies beyond its edge.
    vec2 inside = 0.5 / inputSize;
    vec3 sum = vec3(0.0);
    for (int y = 0; y < TAPS; ++y) {
        for (int x = 0; x < TAPS; ++x) {
            vec2 offset = (vec2(x, y) + 0.5) / float(TAPS) - 0.5;
            sum += texture(inputTexture, clamp(uv + offset * footprint, inside, 1.0 - inside) * inputMaxUV).rgb;
        }
    }
    vec3 rgb = sum / float(TAPS * TAPS);
    // A NaN from the host's texture must not reach the network: it would spread to every output.
    rgb = clamp(rgb, 0.0, 1.0);
    if (any(isnan(rgb))) rgb = vec3(0.0);
    fragColor = vec4(rgb, 0.0);
}
