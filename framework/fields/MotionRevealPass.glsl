#version 410 core
// Per-pixel motion trail at input resolution: a pixel moves when enough of its 3 x 3
// neighbourhood changed luma or alpha since the previous stabilised frame.
// Output: r = trail, g = raw motion, b = 0, a = 1.
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float thr;
uniform float decay;
uniform float warm;  // 0 while either history is restarting
in vec2 uv;
out vec4 fragColor;

void main()
{
    float count = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            vec2 q = uv + vec2(float(i), float(j)) * texel;
            vec4 c = texture(curTex, q);
            vec4 p = texture(prevTex, q);
            float change = max(abs(luma(c.rgb) - luma(p.rgb)), 0.8 * abs(c.a - p.a));
            count += change >= thr ? 1.0 : 0.0;
        }
    }
    float raw = smoothstep(2.5, 5.0, count) * warm;  // three changed pixels start it, five saturate

    float hb = 0.5 * texture(histTex, uv).r
             + 0.125 * (texture(histTex, uv + vec2(2.0 * texel.x, 0.0)).r
                      + texture(histTex, uv - vec2(2.0 * texel.x, 0.0)).r
                      + texture(histTex, uv + vec2(0.0, 2.0 * texel.y)).r
                      + texture(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
    fragColor = vec4(max(raw, hb * decay), raw, 0.0, 1.0);
}
