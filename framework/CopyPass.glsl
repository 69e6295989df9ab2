#version 410 core
// Plain copy of a texture over the whole target; linear filtering does any resizing.
uniform sampler2D src;
in vec2 uv;
out vec4 fragColor;

void main()
{
    fragColor = texture(src, uv);
}
