// PixellateTransition: the input coarsens into cells, cross-fades to the
// target at the coarsest point, and the target sharpens again.

void main() {
  float p = Progress * 0.01;
  float k = p < 0.5 ? 1.0 - 2.0 * p : 2.0 * p - 1.0;
  float cells = 1000.0 * k * k + 5.0;  // 1005 at both ends, 5 halfway
  vec2 q = floor(uv * cells + 0.5) / cells;
  float t = clamp((p - 0.4) * 5.0, 0.0, 1.0);
  fragColor = mix(texture(Texture0, q), texture(Texture1, q), t);
}
