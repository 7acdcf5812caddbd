#version 330 core
// Tiler: c1.x columns, c0.x rows; offsets c2.x, c3.x roll each tile's
// content, the wrap-around addressing bringing in the opposite edge.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec2 q = vec2(fract(uv.x * c[1].x) + c[2].x, fract(uv.y * c[0].x) + c[3].x);
  fragColor = texture(Texture0, q);
}
