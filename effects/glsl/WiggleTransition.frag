// WiggleTransition: c[1].x is the seed the filter binds. Both pictures are pushed in and out
// along the radius by noise read around the centre; the input's wobble grows to full strength by
// 30 %, the target's dies away from 70 %.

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
  vec2 d = uv - vec2(0.5);
  float r = length(d);
  // The centre itself has no direction; any angle serves there.
  float a = ((r > 0.0 ? atan(d.y, d.x) : 0.0) + PI) / (2.0 * PI);
  float v = fract(0.2 * r + p / 3.0 + c[1].x);
  float w = 4.0 * Noise(vec2(a, v)).r - 2.0;
  vec2 qi = fract(vec2(0.5) + d * (1.0 + w * min(p, 0.3)));
  vec2 qt = fract(vec2(0.5) + d * (1.0 + w * min(1.0 - p, 0.3)));
  fragColor = mix(texture(Texture0, qi), texture(Texture1, qt), p);
}
