// CircleTransition: a soft-rimmed circle about the centre, filled with the
// target, grows over the input.

void main() {
  float p = Progress * 0.01;
  float w = 2.0 * FuzzyAmount;
  float e = length(uv - Center) - p * (Size + w);
  // Without fuzziness the rim has no width: the hard edge, its radius on the input's side.
  float t = w > 0.0 ? clamp((e + w) / max(w, 1e-30), 0.0, 1.0) : step(0.0, e);
  fragColor = mix(texture(Texture1, uv), texture(Texture0, uv), t);
}
