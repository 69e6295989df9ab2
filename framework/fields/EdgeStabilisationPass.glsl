#version 410 core
// Filters the input's alpha over time so cut-out edges change smoothly. Colour is always this
// frame's, except where the pixel has nearly vanished: there the previous colour fades out
// with the blended alpha instead of turning black. Output is premultiplied.
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;  // 0 while restarting: pass the input through
in vec2 uv;
out vec4 fragColor;

void main()
{
    // The history has the target's size, so its texel is fetched directly; so is the input's
    // when it has that size too (no reduced render scale), whatever its host filtering.
    ivec2 t = ivec2(gl_FragCoord.xy);
#ifdef FX_SAME_SIZE
    vec4 c = texelFetch(inputTexture, min(t, textureSize(inputTexture, 0) - 1), 0);
#else
    vec4 c = texture(inputTexture, uv);
#endif
    vec4 p = texelFetch(prevTex, t, 0);
    float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
    float alpha = warm > 0.5 ? mix(p.a, c.a, k) : c.a;
    // The straight colour is c's, else p's, else black, brought to the new alpha with one
    // division for the pixel.
    bool current = c.a > 0.02;
    vec4 from = current ? c : p;
    float scale = current || p.a > 0.001 ? alpha / from.a : 0.0;
    fragColor = vec4(from.rgb * scale, alpha);
}
