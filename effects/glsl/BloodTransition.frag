// BloodTransition: each column of the input runs down by its own noise amount;
// the target comes down behind it from the top edge.

void main() {
  float p = Progress * 0.01;
  // One row of the noise, picked by the seed, gives every column its value.
  float n = texture(Texture2, vec2(uv.x, RandomSeed)).r;
  float s = min(p * n + p, 1.0);
  vec2 q = vec2(uv.x, uv.y - s);
  vec4 a = texture(Texture0, q);
  vec4 b = texture(Texture1, fract(q));
  fragColor = q.y > 0.0 ? a : b;
}
