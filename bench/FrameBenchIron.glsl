#version 410 core
// Single-pass thermal mapping for the benchmark: the input's luma through the iron palette,
// nothing else. The palette and its lookup are inserted from the thermal look at the marker.
uniform sampler2D inputTexture;
in vec2 uv;
out vec4 fragColor;

// iron palette

void main()
{
    vec3 c = texture(inputTexture, uv).rgb;
    fragColor = vec4(IRON_at(dot(c, vec3(0.299, 0.587, 0.114))), 1.0);
}
