// FillRGB: the fill colour, premultiplied by each pixel's own alpha.

void main() {
  float a = texture(Texture0, uv).a;
  fragColor = vec4(Color.rgb * a, a);
}
