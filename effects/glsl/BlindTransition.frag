#version 330 core
// BlindTransition: horizontal strips counted from the top; in each the target
// covers the upper part, growing downwards.
in vec2 uv;
uniform vec4 c[16];  // c0.x Progress, c1.x NumberOfBlinds
uniform sampler2D Texture0;
uniform sampler2D Texture1;
out vec4 fragColor;

void main() {
  float p = c[0].x * 0.01;
  float f = fract(uv.y * c[1].x);
  vec4 a = texture(Texture0, uv);
  vec4 b = texture(Texture1, uv);
  fragColor = f < p ? b : a;
}
