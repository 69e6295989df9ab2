#version 410 core
// Temporal low-pass of the blurred mask field: small changes follow at the rate amin,
// changes above 0.35 are taken at once so real movement never lags. Both fields share the
// target's grid, so each texel is fetched directly.
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;  // 0 while the history is restarting: take the current field as is
out vec4 fragColor;

void main()
{
    ivec2 t = ivec2(gl_FragCoord.xy);
    vec4 c = texelFetch(curTex, t, 0);
    vec4 p = texelFetch(prevTex, t, 0);
    vec4 a = clamp(amin + smoothstep(0.06, 0.35, abs(c - p)), 0.0, 1.0);
    fragColor = warm > 0.5 ? mix(p, c, a) : c;
}
