// SaturateTransition: All four channels are scaled by 1 + 2p and clamped; after 80 % the result
// cross-fades to the target.

void main() {
  float p = Progress * 0.01;
  vec4 b = clamp(texture(Texture0, uv) * (1.0 + 2.0 * p), 0.0, 1.0);
  fragColor = p <= 0.8 ? b : mix(b, texture(Texture1, uv), (p - 0.8) * 5.0);
}
