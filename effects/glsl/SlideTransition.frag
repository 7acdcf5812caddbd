#version 330 core
// SlideTransition: c[0].x Progress (0..100), c[1].xy SlideAmount (normalised).
// The input moves by -p * SlideAmount; the target, moved alike and wrapped,
// fills what the input leaves.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
uniform sampler2D Texture1;
out vec4 fragColor;

void main() {
  float p = c[0].x * 0.01;
  vec2 q = uv + p * c[1].xy;
  bool inside = all(greaterThanEqual(q, vec2(0.0))) && all(lessThanEqual(q, vec2(1.0)));
  fragColor = inside ? texture(Texture0, q) : texture(Texture1, fract(q));
}
