// BandedSwirlTransition: the input turns about the centre in rings whose twist
// alternates with the distance, while it fades into the target.

void main() {
  float p = Progress * 0.01;
  vec2 center = Center;
  vec2 d = uv - center;
  float r = length(d);
  // atan(0, 0) is undefined; at the centre any angle will do, as r is 0 there.
  float theta = r > 0.0 ? atan(d.y, d.x) : 0.0;
  theta += sin(r * Frequency) * Strength * p;
  vec2 q = fract(center + r * vec2(cos(theta), sin(theta)));
  fragColor = mix(texture(Texture0, q), texture(Texture1, uv), p);
}
