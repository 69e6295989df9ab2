#version 410 core
// One axis of the two separable mask blurs. The horizontal pass blurs r into g (small kernel)
// and b (large kernel); the vertical pass blurs g and b further, giving 2D Gaussians.
// r and a pass through unchanged. Every tap lies on a texel centre, so texels are fetched
// directly, the index clamped to the field as clamp-to-edge sampling would.
uniform sampler2D src;
uniform vec2 dir;         // one texel along the blur axis
uniform float passIndex;  // below 0.5: horizontal
out vec4 fragColor;

vec4 texelAt(ivec2 p, ivec2 step, int i)
{
    return texelFetch(src, clamp(p + step * i, ivec2(0), textureSize(src, 0) - 1), 0);
}

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 step = ivec2(dir.x > 0.0 ? 1 : 0, dir.y > 0.0 ? 1 : 0);
    vec4 c = texelFetch(src, p, 0);
    bool horizontal = passIndex < 0.5;
    // sigma 2 texels
    float small = 0.0;
    float smallWeight = 0.0;
    for (int i = -4; i <= 4; ++i) {
        float w = exp(-float(i * i) / 8.0);
        vec4 s = texelAt(p, step, i);
        small += w * (horizontal ? s.r : s.g);
        smallWeight += w;
    }
    // sigma 4 taps at a stride of three texels: a wide blur for 15 samples
    float large = 0.0;
    float largeWeight = 0.0;
    for (int i = -7; i <= 7; ++i) {
        float w = exp(-float(i * i) / 32.0);
        vec4 s = texelAt(p, step, i * 3);
        large += w * (horizontal ? s.r : s.b);
        largeWeight += w;
    }
    fragColor = vec4(c.r, small / smallWeight, large / largeWeight, c.a);
}
