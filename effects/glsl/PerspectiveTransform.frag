// PerspectiveTransform: c[2], c[3], c[4] are the rows of the inverse projective
// mapping; c[4] gives the homogeneous weight. Dividing by a weight of exactly 1
// changes nothing, so there is no branch for it.

void main() {
  float w = uv.x * c[4].x + uv.y * c[4].y + c[4].z;
  float x = (uv.x * c[2].x + uv.y * c[2].y + c[2].z) / w;
  float y = (uv.x * c[3].x + uv.y * c[3].y + c[3].z) / w;
  bool inside = x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0;
  fragColor = inside ? texture(Texture0, vec2(x, y)) : vec4(0.0);
}
