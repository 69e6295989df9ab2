#version 410 core
// Echo capture: the picture part of the input over the whole echo target, so echoes are
// sampled with plain 0..1 coordinates.
uniform sampler2D inputTexture;
uniform vec2 maxUV;
in vec2 uv;
out vec4 fragColor;

void main()
{
    fragColor = texture(inputTexture, uv * maxUV);
}
