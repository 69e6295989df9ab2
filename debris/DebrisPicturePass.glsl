#version 410 core
// The effect picture where no debris piece can draw: itself, a valid premultiplied colour.
uniform sampler2D fxTex;
in vec2 uv;
out vec4 fragColor;

void main()
{
    vec4 f = texture(fxTex, uv);
    float alpha = clamp(f.a, 0.0, 1.0);
    fragColor = vec4(clamp(f.rgb, vec3(0.0), vec3(alpha)), alpha);
}
