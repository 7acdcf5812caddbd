// WaterTransition: The input is displaced by noise, more as the transition runs, and fades into the
// target; where the displaced input is fully transparent the target shows at once.

// Bilinear, wrapping noise lookup in full precision: the noise is scaled up
// across the picture, where the sampler's 8-bit filtering would show.
vec4 Noise(vec2 q) {
  vec2 size = vec2(textureSize(Texture2, 0));
  vec2 t = q * size - 0.5;
  vec2 i = floor(t);
  vec2 a = t - i;
  ivec2 i0 = ivec2(mod(i, size));
  ivec2 i1 = ivec2(mod(i + 1.0, size));
  vec4 top = mix(texelFetch(Texture2, i0, 0), texelFetch(Texture2, ivec2(i1.x, i0.y), 0), a.x);
  vec4 bottom = mix(texelFetch(Texture2, ivec2(i0.x, i1.y), 0), texelFetch(Texture2, i1, 0), a.x);
  return mix(top, bottom, a.y);
}

void main() {
  float p = Progress * 0.01;
  vec4 nz = Noise(vec2(0.1 * uv.x, fract(0.1 * uv.y + min(RandomSeed, 0.9))));
  vec2 q = fract(uv + p * (2.0 * nz.rg - 1.0));
  vec4 a = texture(Texture0, q);
  vec4 t = texture(Texture1, uv);
  fragColor = a.a <= 0.0 ? t : mix(a, t, p);
}
