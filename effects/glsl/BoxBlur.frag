// BoxBlur: a cross of five steps each way plus the centre counted four times, averaged over 24; a
// step is 0.002 x BlurAmount of the picture.

void main() {
  float s = 0.002 * BlurAmount;
  vec4 sum = texture(Texture0, uv) * 4.0;
  for (int k = 1; k <= 5; ++k) {
    float o = float(k) * s;
    sum += texture(Texture0, vec2(uv.x + o, uv.y));
    sum += texture(Texture0, vec2(uv.x - o, uv.y));
    sum += texture(Texture0, vec2(uv.x, uv.y + o));
    sum += texture(Texture0, vec2(uv.x, uv.y - o));
  }
  fragColor = sum / 24.0;
}
