// Tiler: HorizontalTileCount columns, VerticalTileCount rows; the offsets roll each tile's
// content, the wrap-around addressing bringing in the opposite edge.

void main() {
  vec2 q = vec2(fract(uv.x * HorizontalTileCount) + HorizontalOffset, fract(uv.y * VerticalTileCount) + VerticalOffset);
  fragColor = texture(Texture0, q);
}
