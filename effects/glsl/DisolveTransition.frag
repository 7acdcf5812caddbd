// DisolveTransition: pixels switch to the target in the order of the noise.

void main() {
  float p = Progress * 0.01;
  float n = texture(Texture2, fract(uv + RandomSeed)).r;
  vec4 a = texture(Texture0, uv);
  vec4 b = texture(Texture1, uv);
  fragColor = n <= p ? b : a;
}
