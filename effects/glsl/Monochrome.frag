// Monochrome: BT.709 luma of the premultiplied colour.

void main() {
  vec4 s = texture(Texture0, uv);
  float y = dot(s.rgb, vec3(0.2126, 0.7152, 0.0722));
  fragColor = vec4(y, y, y, s.a);
}
