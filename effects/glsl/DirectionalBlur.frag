// DirectionalBlur: Sixteen samples trailing behind the pixel (k = 1..16, the pixel itself
// excluded), so content also moves along the direction.

void main() {
  float theta = Angle * 3.14159265 / 180.0;
  vec2 dir = vec2(cos(theta), sin(theta)) * (0.001 * BlurAmount);
  vec4 sum = vec4(0.0);
  for (int k = 1; k <= 16; ++k)
    sum += texture(Texture0, uv - dir * float(k));
  fragColor = sum / 16.0;
}
