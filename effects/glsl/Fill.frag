#version 330 core
// Fill: c[0] the fill colour, written unchanged.
in vec2 uv;
uniform vec4 c[16];
out vec4 fragColor;

void main() { fragColor = c[0]; }
