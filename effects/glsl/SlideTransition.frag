// SlideTransition: The input moves by -p * SlideAmount; the target, moved alike and wrapped, fills
// what the input leaves.

void main() {
  float p = Progress * 0.01;
  vec2 q = uv + p * SlideAmount;
  bool inside = all(greaterThanEqual(q, vec2(0.0))) && all(lessThanEqual(q, vec2(1.0)));
  fragColor = inside ? texture(Texture0, q) : texture(Texture1, fract(q));
}
