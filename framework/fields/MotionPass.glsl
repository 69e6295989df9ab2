#version 410 core
// Frame-to-frame luma change at the field grid, kept as a fading trail that spreads a
// little into its neighbours so it blurs out as it fades.
// Output: r = trail, g = raw motion, b = luma (next frame's reference), a = 1.
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;
uniform float warm;  // 0 while the luma reference fills in
in vec2 uv;
out vec4 fragColor;

void main()
{
    vec2 o = fieldTexel * 0.25;
    vec2 taps[4] = vec2[4](vec2(-o.x, -o.y), vec2(o.x, -o.y), vec2(-o.x, o.y), vec2(o.x, o.y));
    float lc = 0.0;
    for (int k = 0; k < 4; ++k)
        lc += luma(texture(inputTexture, clamp(uv + taps[k], 0.0, 1.0) * maxUV).rgb);
    lc *= 0.25;

    vec4 p = texture(prevTex, uv);
    float thr = mix(0.14, 0.012, sens);
    float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * warm;

    float nb = 0.25 * (texture(prevTex, uv + vec2(fieldTexel.x, 0.0)).r
                     + texture(prevTex, uv - vec2(fieldTexel.x, 0.0)).r
                     + texture(prevTex, uv + vec2(0.0, fieldTexel.y)).r
                     + texture(prevTex, uv - vec2(0.0, fieldTexel.y)).r);
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);
    fragColor = vec4(hist, raw, lc, 1.0);
}
