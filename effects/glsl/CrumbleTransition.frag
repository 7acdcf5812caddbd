// CrumbleTransition: noise-shaped pieces scatter up to halfway and settle
// again, while the input cross-fades into the target.

void main() {
  float p = Progress * 0.01;
  float k = p <= 0.5 ? 2.0 * p : 2.0 - 2.0 * p;
  vec4 nz = texture(Texture2, vec2(0.2 * uv.x, fract(0.2 * uv.y + min(RandomSeed, 0.9))));
  vec2 o = 2.0 * nz.rg - 1.0;
  vec2 q = fract(uv + k * o);
  fragColor = mix(texture(Texture0, q), texture(Texture1, q), p);
}
