// Swirl: The angle around the centre grows with the distance; positions twisted off the picture are
// clear.

void main() {
  vec2 center = Center;
  float ar = AspectRatio;
  vec2 d = vec2(uv.x - center.x, (uv.y - center.y) / ar);
  float dist = length(d);
  // atan(0, 0) is undefined; the centre stays in place whatever its angle.
  float theta = dist > 0.0 ? atan(d.y, d.x) : 0.0;
  theta = theta + Strength * dist;
  vec2 q = vec2(center.x + dist * cos(theta), center.y + dist * ar * sin(theta));
  bool inside = q.x >= 0.0 && q.y >= 0.0 && q.x <= 1.0 && q.y <= 1.0;
  fragColor = inside ? texture(Texture0, q) : vec4(0.0);
}
