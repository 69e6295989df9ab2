#version 410 core
out vec4 fragColor;
void paint() { fragColor = vec4(1.0); }
