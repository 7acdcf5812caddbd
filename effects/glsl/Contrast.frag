// Contrast: works on the straight colour.

void main() {
  vec4 s = texture(Texture0, uv);
  vec3 straight = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
  vec3 t = (straight - 0.5) * max(Contrast, 0.0) + Brightness + 0.5;
  fragColor = vec4(t * s.a, s.a);
}
