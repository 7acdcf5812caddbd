// Wave: Three circular wave trains, two of them moving with Time, summed into one diagonal
// displacement.

void main() {
  float time = Time;
  float size = WaveSize;
  float s = sin(size * length(vec2(uv.x + time - 0.128, uv.y - 0.128))) +
            sin(size * length(uv - vec2(0.64))) +
            sin(size * length(vec2(uv.x - 0.192, uv.y + time * 0.142857149 - 0.64)));
  fragColor = texture(Texture0, uv + s / size);
}
