// Bands: Vertical stripes: a tangent of u added to the colour; the target's clamp turns its poles
// white and black.

void main() {
  vec4 s = texture(Texture0, uv);
  // Bounded so that a pole computed as an infinity cannot meet an intensity of 0.
  float t = 0.5 * BandIntensity * clamp(tan(BandDensity * uv.x), -1e6, 1e6);
  fragColor = vec4(s.r + t, s.g + t, s.b + t, s.a);
}
