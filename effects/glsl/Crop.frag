// Crop: LeftTop and RightBottom in input texture coordinates. The output spans the rectangle;
// beyond the input it is transparent.

void main() {
  vec2 q = LeftTop + uv * (RightBottom - LeftTop);
  bool inside = q.x >= 0.0 && q.x <= 1.0 && q.y >= 0.0 && q.y <= 1.0;
  fragColor = inside ? texture(Texture0, q) : vec4(0.0);
}
