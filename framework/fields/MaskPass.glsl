#version 410 core
// Reduces the working input to one field texel: r = subject mask, a = alpha-weighted luma.
// g and b are filled by the blur passes. Four input taps per texel spread over the texel.
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;
uniform float lumaKey;
in vec2 uv;
out vec4 fragColor;

const int kMaskAlpha = 0;
const int kMaskLumaKey = 1;

// Luma of the colour before premultiplication; transparent samples count as black.
float straightLuma(vec4 s)
{
    return s.a > 0.0001 ? luma(s.rgb / s.a) : 0.0;
}

float maskValue(int mode, vec4 s, float y)
{
    if (mode == kMaskAlpha)
        return s.a;
    if (mode == kMaskLumaKey)
        return s.a >= 0.0001 ? smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) : 0.0;
    return 1.0;
}

void main()
{
    vec2 o = fieldTexel * 0.25;
    vec2 taps[4] = vec2[4](vec2(-o.x, -o.y), vec2(o.x, -o.y), vec2(-o.x, o.y), vec2(o.x, o.y));
    int mode = int(maskMode + 0.5);
    float m = 0.0;
    float l = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec4 s = texture(inputTexture, clamp(uv + taps[k], 0.0, 1.0) * maxUV);
        float y = straightLuma(s);
        m += maskValue(mode, s, y);
        l += y * s.a;
    }
    fragColor = vec4(m * 0.25, 0.0, 0.0, l * 0.25);
}
