// ShapeTransition: c[1].x is the seed the filter binds. A blob around the centre, its outline
// taken from noise by angle, grows until it covers the corners (sqrt(2)/2 away) and shows the
// target inside.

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
  float a = ((r > 0.0 ? atan(d.y, d.x) : 0.0) + PI) / (2.0 * PI);
  float n = Noise(vec2(a, fract(0.2 * p + c[1].x))).r;
  fragColor = r < p * (0.70710677 + n) ? texture(Texture1, uv) : texture(Texture0, uv);
}
