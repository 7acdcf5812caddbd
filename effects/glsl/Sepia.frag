// Sepia: blends by Amount towards a brown tone made from the channel sum.

void main() {
  vec4 s = texture(Texture0, uv);
  float amount = Amount;
  float sum = s.r + s.g + s.b;
  vec3 tone = sum * vec3(0.26666668, 0.13333334, 0.06666667);
  fragColor = vec4((1.0 - amount) * s.rgb + amount * tone, s.a);
}
