// BrightTransition: the darkest of twelve neighbours spreads while the input
// fades into the target. The neighbourhood's spacing grows with Progress.

float key(vec4 s) { return s.r + 1.1 * s.g + 0.9 * s.b; }

void main() {
  float p = Progress * 0.01;
  float s = p * 0.01;
  // The first sample (-1, -1) is kept unless a later one is strictly darker
  // and below 1; rows j = -1..2, columns i = -1..1, in that order.
  vec4 chosen = texture(Texture0, uv + vec2(-s, -s));
  float m = min(key(chosen), 1.0);
  for (int j = -1; j <= 2; ++j) {
    for (int i = -1; i <= 1; ++i) {
      if (i == -1 && j == -1) continue;
      vec4 t = texture(Texture0, uv + vec2(float(i) * s, float(j) * s));
      float k = key(t);
      bool darker = k < m;
      chosen = darker ? t : chosen;
      m = darker ? k : m;
    }
  }
  fragColor = mix(chosen, texture(Texture1, uv), p);
}
