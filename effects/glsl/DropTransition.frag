// DropTransition: each column of the input slides down by a noise amount while
// it fades into the target; where the moved input is transparent the target shows.

void main() {
  float p = Progress * 0.01;
  float n = texture(Texture2, vec2(0.2 * uv.x, RandomSeed)).r;
  vec2 q = vec2(uv.x, uv.y - n * p);
  bool inside = q.x >= 0.0 && q.x <= 1.0 && q.y >= 0.0 && q.y <= 1.0;
  vec4 a = inside ? texture(Texture0, q) : vec4(0.0);
  vec4 b = texture(Texture1, uv);
  // Alpha that rounds to 0 in 8 bits is transparent: a sample a hair off a
  // texel centre must not leave a dark seam along transparent edges.
  fragColor = a.a < 0.5 / 255.0 ? b : mix(a, b, p);
}
