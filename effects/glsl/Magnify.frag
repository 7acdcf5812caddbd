// Magnify: A lens with a hard edge; the radius is in picture widths.

void main() {
  vec2 center = Center;
  vec2 d = uv - center;
  float dist = length(vec2(d.x, d.y / AspectRatio));
  fragColor = texture(Texture0, dist < Radius ? center + d / Magnification : uv);
}
