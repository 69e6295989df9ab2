#version 410 core
// Temporal low-pass of the blurred mask field: small changes follow at the rate amin,
// changes above 0.35 are taken at once so real movement never lags.
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;  // 0 while the history is restarting: take the current field as is
in vec2 uv;
out vec4 fragColor;

void main()
{
    vec4 c = texture(curTex, uv);
    vec4 p = texture(prevTex, uv);
    vec4 a = clamp(amin + smoothstep(0.06, 0.35, abs(c - p)), 0.0, 1.0);
    fragColor = warm > 0.5 ? mix(p, c, a) : c;
}
