#version 410 core
out vec4 fragColor;
void main() { fragColor = undeclaredColour; }
