// NX7 Alpha's output: the matte brought to the output size, its edges refined against the
// full-size picture (the guided filter's a * luma + b), then written as the output choice asks.
// The input is premultiplied and may itself be partly transparent: "Matte In Alpha" scales the
// whole premultiplied colour, so the result's alpha is the input's alpha times the matte.
uniform vec2 maxUV;
// At the model's size: the guided filter's a and b in r and g, the matte in the blue channel.
uniform sampler2D coefficients;
uniform float edgeRefine;
uniform bool hasMatte;  // false until the network has made one: nobody is matted
uniform int outputMode;  // 0 matte in alpha, 1 show matte, 2 cut out over black

void main() {
    vec4 c = texture(inputTexture, i_uv);
    if (any(isnan(c)) || any(isinf(c))) c = vec4(0.0);
    c = clamp(c, 0.0, 1.0);
    c.rgb = min(c.rgb, vec3(c.a));
    vec2 uv = i_uv / max(maxUV, vec2(1e-6));
    vec3 model = texture(coefficients, uv).rgb;
    float coarse = model.z;
    float refined = model.x * dot(c.rgb, vec3(0.299, 0.587, 0.114)) + model.y;
    float m = clamp(mix(coarse, refined, edgeRefine), 0.0, 1.0);
    if (isnan(m) || !hasMatte) m = 0.0;
    if (outputMode == 1)
        fragColor = vec4(vec3(m), 1.0);
    else if (outputMode == 2)
        fragColor = vec4(c.rgb * m, 1.0);
    else
        fragColor = c * m;
}
