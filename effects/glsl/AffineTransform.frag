// AffineTransform: c[2], c[3] are the rows of the inverse mapping (output to
// input texture coordinates, both with the one-pixel transparent frame).
// c[0], c[1] are not loaded.

void main() {
  float x = uv.x * c[2].x + uv.y * c[2].y + c[2].z;
  float y = uv.x * c[3].x + uv.y * c[3].y + c[3].z;
  bool inside = x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0;
  fragColor = inside ? texture(Texture0, vec2(x, y)) : vec4(0.0);
}
