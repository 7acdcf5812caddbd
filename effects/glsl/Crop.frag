#version 330 core
// Crop: c[0].xy LeftTop, c[1].xy RightBottom, in input texture coordinates.
// The output spans the rectangle; beyond the input it is transparent.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec2 q = c[0].xy + uv * (c[1].xy - c[0].xy);
  bool inside = q.x >= 0.0 && q.x <= 1.0 && q.y >= 0.0 && q.y <= 1.0;
  fragColor = inside ? texture(Texture0, q) : vec4(0.0);
}
