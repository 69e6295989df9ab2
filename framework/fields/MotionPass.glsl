#version 410 core
// Frame-to-frame luma change at the field grid, kept as a fading trail that spreads a
// little into its neighbours so it blurs out as it fades.
// Output: r = trail, g = raw motion, b = luma (next frame's reference), a = 1.
// The input's luma at the texel, the mean of four taps spread over it, is the mask field's a,
// which the mask pass has just sampled from the same taps. Both fields share the target's
// grid: texels are fetched directly, neighbour indices clamped to the grid as clamp-to-edge
// sampling would.
uniform sampler2D maskTex;  // this frame's mask field before its temporal smoothing
uniform sampler2D prevTex;
uniform float sens;
uniform float decay;
uniform float warm;  // 0 while the luma reference fills in
out vec4 fragColor;

void main()
{
    ivec2 t = ivec2(gl_FragCoord.xy);
    float lc = texelFetch(maskTex, t, 0).a;
    ivec2 last = textureSize(prevTex, 0) - 1;
    vec4 p = texelFetch(prevTex, t, 0);
    float thr = mix(0.14, 0.012, sens);
    float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * warm;

    float nb = 0.25 * (texelFetch(prevTex, min(t + ivec2(1, 0), last), 0).r +
                       texelFetch(prevTex, max(t - ivec2(1, 0), ivec2(0)), 0).r +
                       texelFetch(prevTex, min(t + ivec2(0, 1), last), 0).r +
                       texelFetch(prevTex, max(t - ivec2(0, 1), ivec2(0)), 0).r);
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);
    fragColor = vec4(hist, raw, lc, 1.0);
}
