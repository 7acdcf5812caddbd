// SmoothMagnify: Full magnification inside the inner radius, none beyond the outer one, a
// smoothstep blend of positions between.

void main() {
  vec2 center = Center;
  float inner = InnerRadius;
  float ring = max(inner, OuterRadius) - inner;
  vec2 d = uv - center;
  float dist = length(vec2(d.x, d.y / AspectRatio));
  // A ring without width is a hard edge at the inner radius, as Magnify has.
  float t = ring > 0.0 ? clamp((dist - inner) / ring, 0.0, 1.0) : step(inner, dist);
  float s = t * t * (3.0 - 2.0 * t);
  vec2 m = center + d / Magnification;
  fragColor = texture(Texture0, m + s * (uv - m));
}
