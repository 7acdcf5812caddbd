// PaperSketch: white where the red channel's four-neighbour Laplacian is negative, the pixel's
// grey elsewhere. BrushSize in thousandths.

// Bilinear lookup with wrap-around, as the texture unit does it but in full
// float precision: the sign of a small sum of samples picks the colour, and
// the units' reduced filtering precision would flip it at random.
vec4 Sample(vec2 q) {
  vec2 size = vec2(textureSize(Texture0, 0));
  vec2 p = q * size - 0.5;
  vec2 i = floor(p);
  vec2 w = p - i;
  ivec2 a = ivec2(mod(i, size));
  ivec2 b = ivec2(mod(i + 1.0, size));
  vec4 top = mix(texelFetch(Texture0, a, 0), texelFetch(Texture0, ivec2(b.x, a.y), 0), w.x);
  vec4 bottom = mix(texelFetch(Texture0, ivec2(a.x, b.y), 0), texelFetch(Texture0, b, 0), w.x);
  return mix(top, bottom, w.y);
}

void main() {
  vec4 s = Sample(uv);
  float d = 0.001 * BrushSize;
  float lap = Sample(uv + vec2(0.0, d)).r + Sample(uv + vec2(d, 0.0)).r +
              Sample(uv - vec2(d, 0.0)).r + Sample(uv - vec2(0.0, d)).r - 4.0 * s.r;
  float y = dot(s.rgb, vec3(0.3, 0.59, 0.11));
  // A negative response gives 1 - 1/lap, above 1, so white once written.
  // Responses within 0.0001 of 0 are rounding of the sample positions, not
  // edges, and count as 0 so that every device draws the same picture.
  fragColor = vec4(vec3(lap < -0.0001 ? 1.0 : y), s.a);
}
