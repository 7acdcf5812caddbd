// Wrap: c[0..3].x left curve, c[4..7].x right curve (start, control 1, control 2,
// end), cubic Bezier curves over v. Each row's span between them shows the whole
// row. Drawn over the framed input, so the span's ends fade into transparency.

float Bezier(float t, float p0, float p1, float p2, float p3) {
  float s = 1.0 - t;
  return s * s * s * p0 + 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * p3;
}

void main() {
  float t = uv.y;
  float left = Bezier(t, LeftStart, LeftControl1, LeftControl2, LeftEnd);
  float right = Bezier(t, RightStart, RightControl1, RightControl2, RightEnd);
  float span = right - left;
  // Where the curves meet or cross the span has no width and shows nothing.
  bool inside = span > 0.0 && left <= uv.x && uv.x <= right;
  float x = (uv.x - left) / (span > 0.0 ? span : 1.0);
  fragColor = inside ? texture(Texture0, vec2(x, uv.y)) : vec4(0.0);
}
