// HueAdjust: HSV round trip on the premultiplied colour; the shifted hue is not wrapped before the
// sector is chosen.

void main() {
  vec4 s = texture(Texture0, uv);
  float mx = max(s.r, max(s.g, s.b));
  float mn = min(s.r, min(s.g, s.b));
  float delta = mx - mn;
  float h = 0.0;
  float sat = 0.0;
  if (delta != 0.0) {
    sat = delta / mx;
    vec3 d = (vec3(mx) - s.rgb) / (6.0 * delta) + 0.5;
    if (s.r == mx)
      h = d.b - d.g;
    else if (s.g == mx)
      h = 1.0 / 3.0 + d.r - d.b;
    else
      h = 2.0 / 3.0 + d.g - d.r;
  }
  float hs = h + 0.5 * Hue;
  float i = floor(6.0 * hs);
  float f = 6.0 * hs - i;
  float v = mx;
  float p = v * (1.0 - sat);
  float q = v * (1.0 - sat * f);
  float u = v * (1.0 - sat * (1.0 - f));
  vec3 rgb;
  if (i == 0.0) rgb = vec3(v, u, p);
  else if (i == 1.0) rgb = vec3(q, v, p);
  else if (i == 2.0) rgb = vec3(p, v, u);
  else if (i == 3.0) rgb = vec3(p, q, v);
  else if (i == 4.0) rgb = vec3(u, p, v);
  else rgb = vec3(v, p, q);
  fragColor = vec4(rgb, s.a);
}
