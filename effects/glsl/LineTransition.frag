// LineTransition: A line through a point moving from Origin to Offset; the input lies on the side
// the normal points to, the target on the other, across a band 2 * FuzzyAmount wide.

void main() {
  float p = Progress * 0.01;
  vec2 o = Origin + p * (Offset - Origin);
  float len = length(Normal);
  float s = len > 0.0 ? dot(Normal / len, uv - o) : 0.0;
  float f = FuzzyAmount;
  // No fuzz: a hard edge. No normal: no line, the input stays.
  float t = f > 0.0 ? clamp((s + f) / (2.0 * f), 0.0, 1.0) : step(0.0, s);
  t = len > 0.0 ? t : 1.0;
  fragColor = mix(texture(Texture1, uv), texture(Texture0, uv), t);
}
