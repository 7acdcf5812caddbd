// Sharpen: adds Amount times the difference of two diagonal neighbours.

void main() {
  vec4 s = texture(Texture0, uv);
  vec4 m = texture(Texture0, uv - 0.003);
  vec4 p = texture(Texture0, uv + 0.003);
  fragColor = vec4(s.rgb + Amount * (m.rgb - p.rgb), s.a);
}
