// WaveTransition: Rows of the input shift sideways along a sine of the row; what comes from outside
// the picture is transparent black. The result fades into the target.

void main() {
  float p = Progress * 0.01;
  vec2 q = vec2(uv.x + 0.1 * p * sin(20.0 * uv.y + 14.0 * p), uv.y);
  bool inside = all(greaterThanEqual(q, vec2(0.0))) && all(lessThanEqual(q, vec2(1.0)));
  vec4 a = inside ? texture(Texture0, q) : vec4(0.0);
  fragColor = mix(a, texture(Texture1, uv), p);
}
