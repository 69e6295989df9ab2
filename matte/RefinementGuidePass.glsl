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
uniform int taps;  // per axis, 1..4

void main() {
    vec2 footprint = 1.0 / modelSize;
    // Taps stay half a texel inside the picture, so none blends in what lies beyond its edge.
    vec2 inside = 0.5 / inputSize;
    vec3 sum = vec3(0.0);
    for (int y = 0; y < taps; ++y) {
        for (int x = 0; x < taps; ++x) {
            vec2 offset = (vec2(x, y) + 0.5) / float(taps) - 0.5;
            sum += texture(inputTexture, clamp(uv + offset * footprint, inside, 1.0 - inside) * inputMaxUV).rgb;
        }
    }
    vec3 rgb = sum / float(taps * taps);
    // A NaN from the host's texture must not reach the network: it would spread to every output.
    rgb = clamp(rgb, 0.0, 1.0);
    if (any(isnan(rgb))) rgb = vec3(0.0);
    fragColor = vec4(rgb, 0.0);
}
