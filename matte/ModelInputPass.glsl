#version 410 core
// The picture (or a part of it: a crop around one person) at the model's input size, as the
// selfie-segmentation graph's own runtime prepares it (its image-to-tensor step): stretched to
// the input (no aspect kept, nothing padded), each texel one bilinear sample of the picture at
// the texel's centre with no prefilter, RGB in 0..1 (here the premultiplied colour, the picture
// as it shows over black), upright as the network's tensor textures are, alpha 0 as the
// channels past a tensor's last are. The sample is worked out from four texel fetches, so the
// host texture's own filtering does not matter.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 inputSize;  // texels of the picture, from the texture's first texel
uniform vec4 part;       // the part of the picture drawn: origin and size in fractions of it

void main() {
    // Positions stay on the picture's texels: the edge repeats, nothing beyond it blends in.
    vec2 p = clamp((part.xy + uv * part.zw) * inputSize - 0.5, vec2(0.0), inputSize - 1.0);
    ivec2 i0 = ivec2(floor(p));
    ivec2 i1 = min(i0 + 1, ivec2(inputSize) - 1);
    vec2 f = p - vec2(i0);
    vec3 bottom = mix(texelFetch(inputTexture, i0, 0).rgb, texelFetch(inputTexture, ivec2(i1.x, i0.y), 0).rgb, f.x);
    vec3 top = mix(texelFetch(inputTexture, ivec2(i0.x, i1.y), 0).rgb, texelFetch(inputTexture, i1, 0).rgb, f.x);
    vec3 rgb = mix(bottom, top, f.y);
    // A NaN from the host's texture must not reach the network: it would spread to every output.
    rgb = clamp(rgb, 0.0, 1.0);
    if (any(isnan(rgb))) rgb = vec3(0.0);
    fragColor = vec4(rgb, 0.0);
}
