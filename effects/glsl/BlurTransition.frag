// BlurTransition: Each pixel averages 24 input samples on its way to the centre, over up to 0.46 of
// its distance from it, and the average fades into the target.

void main() {
  float p = Progress * 0.01;
  vec2 stride = (uv - vec2(0.5)) * (0.02 * p);
  vec4 sum = vec4(0.0);
  for (int k = 0; k < 24; ++k) sum += texture(Texture0, uv - stride * float(k));
  fragColor = mix(sum / 24.0, texture(Texture1, uv), p);
}
