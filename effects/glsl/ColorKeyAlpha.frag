// ColorKeyAlpha: ColorKey is the red component of the key colour.

void main() {
  vec4 s = texture(Texture0, uv);
  vec3 key = vec3(ColorKey, 0.0, 0.0);
  bool match = all(lessThan(abs(s.rgb - key), vec3(Tolerance)));
  fragColor = match ? vec4(0.0) : s;
}
