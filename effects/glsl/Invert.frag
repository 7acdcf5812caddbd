// Invert: premultiplied inversion, alpha kept.

void main() {
  vec4 s = texture(Texture0, uv);
  fragColor = vec4(vec3(s.a) - s.rgb, s.a);
}
