// RotateCrumbleTransition: Every pixel turns once, over the whole transition, about a pivot that
// noise places within 0.1 of it, while the two pictures cross-fade.

const float PI = 3.14159265;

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
  vec2 pivot = uv + 0.1 * (2.0 * nz.rg - 1.0);
  vec2 d = uv - pivot;
  float rho = length(d);
  // A pixel on its own pivot stays put whatever the angle.
  float alpha = (rho > 0.0 ? atan(d.y, d.x) : 0.0) + 2.0 * PI * p;
  vec2 q = fract(pivot + rho * vec2(cos(alpha), sin(alpha)));
  fragColor = mix(texture(Texture0, q), texture(Texture1, q), p);
}
