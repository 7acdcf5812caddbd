// MaskToAlpha: straight colour, with the premultiplied red as the new alpha.

void main() {
  vec4 s = texture(Texture0, uv);
  vec3 straight = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
  fragColor = vec4(straight, s.r);
}
