#version 330 core
// LineTransition: c[0].x Progress (0..100), c[1].xy Origin, c[2].xy Normal,
// c[3].xy Offset (all normalised), c[4].x FuzzyAmount. A line through a point
// moving from Origin to Offset; the input lies on the side the normal points
// to, the target on the other, across a band 2 * FuzzyAmount wide.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
uniform sampler2D Texture1;
out vec4 fragColor;

void main() {
  float p = c[0].x * 0.01;
  vec2 o = c[1].xy + p * (c[3].xy - c[1].xy);
  float len = length(c[2].xy);
  float s = len > 0.0 ? dot(c[2].xy / len, uv - o) : 0.0;
  float f = c[4].x;
  // No fuzz: a hard edge. No normal: no line, the input stays.
  float t = f > 0.0 ? clamp((s + f) / (2.0 * f), 0.0, 1.0) : step(0.0, s);
  t = len > 0.0 ? t : 1.0;
  fragColor = mix(texture(Texture1, uv), texture(Texture0, uv), t);
}
