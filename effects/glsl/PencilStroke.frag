// PencilStroke: white paper darkened by the red channel's four-neighbour Laplacian. BrushSize in
// hundredths.

void main() {
  vec4 s = texture(Texture0, uv);
  float d = 0.01 * BrushSize;
  float lap = texture(Texture0, uv + vec2(0.0, d)).r + texture(Texture0, uv + vec2(d, 0.0)).r +
              texture(Texture0, uv - vec2(d, 0.0)).r + texture(Texture0, uv - vec2(0.0, d)).r -
              4.0 * s.r;
  fragColor = vec4(vec3(1.0 - lap), s.a);
}
