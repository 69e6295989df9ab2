#version 410 core
// The per-texel terms of the physics pass's optical flow, once per frame: central differences
// of the signal along x and y and its change since the previous frame, on the field grid plus
// a margin (flowPad texels per side). Every read clamps its texel to the grid as the field's
// clamp-to-edge sampling does, so the physics pass can sample this bilinearly where it used
// to difference bilinear samples of the field, and get the same sums.
// Output 0: (signal(x + 1) - signal(x - 1), signal(y + 1) - signal(y - 1), signal - previous, 0).
// Output 1: (previous body velocity xy, soft mask, 0), the two things the physics pass's
// neighbour average weighs, in one texel so it samples one texture instead of two.
uniform sampler2D fieldTex;  // smoothed mask field
uniform sampler2D physTex;   // previous body velocity and displacement
uniform sampler2D physVTex;  // previous spring velocity and signal
uniform int flowPad;
layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 neighbourOut;

ivec2 clampedTo(sampler2D tex, ivec2 p) { return clamp(p, ivec2(0), textureSize(tex, 0) - 1); }

// The soft mask with a little luma, so flat silhouettes still carry some texture.
float signalAt(ivec2 p)
{
    vec4 f = texelFetch(fieldTex, clampedTo(fieldTex, p), 0);
    return 0.75 * f.g + 0.25 * f.a;
}

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy) - ivec2(flowPad);
    float dx = signalAt(p + ivec2(1, 0)) - signalAt(p - ivec2(1, 0));
    float dy = signalAt(p + ivec2(0, 1)) - signalAt(p - ivec2(0, 1));
    vec4 v = texelFetch(physVTex, clampedTo(physVTex, p), 0);
    vec4 f = texelFetch(fieldTex, clampedTo(fieldTex, p), 0);
    float change = 0.75 * f.g + 0.25 * f.a - (0.75 * v.b + 0.25 * v.a);
    fragColor = vec4(dx, dy, change, 0.0);
    neighbourOut = vec4(texelFetch(physTex, clampedTo(physTex, p), 0).rg, f.g, 0.0);
}
