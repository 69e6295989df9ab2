#version 410 core
// Keeps a network run's person probability for later frames: the network's output texture is
// overwritten by the next run, whole picture or crop.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D probability;  // r

void main() { fragColor = vec4(texture(probability, uv).r, 0.0, 0.0, 1.0); }
