// Emboss: a grey relief from the difference of two diagonal neighbours. Width is the separation
// in thousandths of the picture.

void main() {
  float amount = Amount;
  vec2 d = vec2(0.001 * Width);
  vec4 p = texture(Texture0, uv + d);
  vec4 m = texture(Texture0, uv - d);
  vec3 e = 0.5 + amount * (p.rgb - m.rgb);
  float y = (e.r + e.g + e.b) * 0.33333334;
  fragColor = vec4(y, y, y, 1.0 + amount * (p.a - m.a));
}
