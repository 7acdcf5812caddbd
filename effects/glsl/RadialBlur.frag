// RadialBlur: Fifteen samples along the ray from the centre, from the pixel out to 1 + 0.02 x
// BlurAmount times its distance.

void main() {
  vec2 center = Center;
  vec2 d = uv - center;
  vec4 sum = vec4(0.0);
  for (int k = 0; k <= 14; ++k)
    sum += texture(Texture0, center + d * (1.0 + BlurAmount * 0.02 * float(k) / 14.0));
  fragColor = sum / 15.0;
}
