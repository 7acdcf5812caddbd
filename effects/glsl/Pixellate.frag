#version 330 core
// Pixellate: each pixel shows the colour at the centre of its block;
// c0.x blocks along each axis.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  float n = c[0].x;
  // A pixel centre exactly on a block edge goes to the block that exact
  // arithmetic gives, whatever the rounding of uv.
  fragColor = texture(Texture0, (floor(uv * n + 0.000244140625) + 0.5) / n);
}
