#version 410 core
// The picture (or a part of it: a crop around one person) at the model's input size, as the
// selfie-segmentation graph prepares it: the whole picture stretched to the input (no aspect kept, nothing cropped or padded), RGB in
// 0..1 (here the premultiplied colour, the picture as it shows over black), upright as the
// network's tensor textures are, alpha 0 as the channels past a tensor's last are. Each texel
// averages a grid of taps over its footprint so a large picture does not alias.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 inputMaxUV;  // the part of the input texture that holds the picture
uniform vec2 inputSize;   // texels of the picture
uniform vec2 modelSize;
uniform vec4 part;  // the part of the picture drawn: origin and size in fractions of it
uniform int taps;   // per axis, 1..4

void main() {
    vec2 footprint = part.zw / modelSize;
    // Taps stay half a texel inside the picture, so none blends in what lies beyond its edge.
    vec2 inside = 0.5 / inputSize;
    vec3 sum = vec3(0.0);
    for (int y = 0; y < taps; ++y) {
        for (int x = 0; x < taps; ++x) {
            vec2 offset = (vec2(x, y) + 0.5) / float(taps) - 0.5;
            vec2 at = part.xy + uv * part.zw + offset * footprint;
            sum += texture(inputTexture, clamp(at, inside, 1.0 - inside) * inputMaxUV).rgb;
        }
    }
    vec3 rgb = sum / float(taps * taps);
    // A NaN from the host's texture must not reach the network: it would spread to every output.
    rgb = clamp(rgb, 0.0, 1.0);
    if (any(isnan(rgb))) rgb = vec3(0.0);
    fragColor = vec4(rgb, 0.0);
}
