#version 410 core
void main() { gl_Position = undeclaredPosition; }
