#version 330 core
// Ripple: c[0].xy Center, c[1].x Amplitude, c[2].x Frequency, c[3].x Phase,
// c[4].x AspectRatio. Radial waves push the sample along the radius and shade
// the troughs; both fade out one picture width from the centre.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec2 center = c[0].xy;
  float amplitude = c[1].x;
  float ar = c[4].x;
  vec2 d = vec2(uv.x - center.x, (uv.y - center.y) / ar);
  float dist = length(d);
  // The radial direction is undefined on the centre itself: no displacement there.
  vec2 n = dist > 0.0 ? d / dist : vec2(0.0);
  float a = c[2].x * dist + c[3].x;
  float falloff = clamp(1.0 - dist, 0.0, 1.0);
  falloff = falloff * falloff;
  float r = dist + amplitude * sin(a) * falloff;
  vec4 s = texture(Texture0, vec2(center.x + r * n.x, center.y + r * n.y * ar));
  float light = clamp(cos(a) * falloff, 0.0, 1.0);
  float k = 1.0 - 0.2 * amplitude * (1.0 - light);
  fragColor = vec4(k * s.r, k * s.g, k * s.b, s.a);
}
