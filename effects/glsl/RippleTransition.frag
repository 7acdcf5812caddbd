// RippleTransition: Rings about the centre move outwards and displace both pictures along the
// radius: the input more and more, the target less and less.

void main() {
  float p = Progress * 0.01;
  vec2 d = uv - vec2(0.5);
  float r = length(d);
  vec2 n = r > 0.0 ? d / r : vec2(0.0);  // the centre stays where it is
  float wave = 0.05 * cos(20.0 * r - 10.0 * p);
  vec2 qi = vec2(0.5) + n * (r + wave * p);
  vec2 qt = vec2(0.5) + n * (r + wave * (1.0 - p));
  fragColor = mix(texture(Texture0, qi), texture(Texture1, qt), p);
}
