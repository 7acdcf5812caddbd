#version 330 core
// SaturateTransition: c[0].x Progress (0..100). All four channels are scaled
// by 1 + 2p and clamped; after 80 % the result cross-fades to the target.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
uniform sampler2D Texture1;
out vec4 fragColor;

void main() {
  float p = c[0].x * 0.01;
  vec4 b = clamp(texture(Texture0, uv) * (1.0 + 2.0 * p), 0.0, 1.0);
  fragColor = p <= 0.8 ? b : mix(b, texture(Texture1, uv), (p - 0.8) * 5.0);
}
