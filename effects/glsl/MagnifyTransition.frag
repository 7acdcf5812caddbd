// MagnifyTransition: a disc about the centre grows, showing the target, and
// squeezes the input into the ring between the disc and the picture's edge.

void main() {
  float p = Progress * 0.01;
  vec2 center = Center;
  vec2 v = uv - center;
  float len = length(v);
  // The centre itself has no direction; any unit vector keeps its colour finite.
  vec2 n = len > 0.0 ? v / len : vec2(1.0, 0.0);
  float e = max(abs(n.x), abs(n.y));
  float m = p * 0.70710677;
  // e - m reaches 0 only on the diagonals at the very end; the coordinate then
  // lies far outside and wraps, but stays finite.
  vec2 qOut = center + n * e * (len - m) / max(e - m, 1e-6);
  vec2 qIn = center + n * (e * 0.5) * len / max(min(m, e * 0.5), 1e-6);
  vec4 a = texture(Texture0, qOut);
  vec4 b = texture(Texture1, qIn);
  fragColor = len < m ? b : a;
}
