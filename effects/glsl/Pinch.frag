// Pinch: Pulls the neighbourhood of the centre towards it; the effective radius rises and falls
// with Radius through the sine.

void main() {
  float radius = Radius;
  float k = abs(radius * sin(8.0 * radius)) + 0.00000001;
  vec2 e = Center - uv;
  float dist = length(vec2(e.x, e.y / AspectRatio));
  float a = clamp(1.0 - dist / k, 0.0, 1.0);
  fragColor = texture(Texture0, uv + Strength * a * e);
}
