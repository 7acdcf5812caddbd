// Ripple: Radial waves push the sample along the radius and shade the troughs; both fade out one
// picture width from the centre.

void main() {
  vec2 center = Center;
  float amplitude = Amplitude;
  float ar = AspectRatio;
  vec2 d = vec2(uv.x - center.x, (uv.y - center.y) / ar);
  float dist = length(d);
  // The radial direction is undefined on the centre itself: no displacement there.
  vec2 n = dist > 0.0 ? d / dist : vec2(0.0);
  float a = Frequency * dist + Phase;
  float falloff = clamp(1.0 - dist, 0.0, 1.0);
  falloff = falloff * falloff;
  float r = dist + amplitude * sin(a) * falloff;
  vec4 s = texture(Texture0, vec2(center.x + r * n.x, center.y + r * n.y * ar));
  float light = clamp(cos(a) * falloff, 0.0, 1.0);
  float k = 1.0 - 0.2 * amplitude * (1.0 - light);
  fragColor = vec4(k * s.r, k * s.g, k * s.b, s.a);
}
