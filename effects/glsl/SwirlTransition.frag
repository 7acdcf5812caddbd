// SwirlTransition: The input turns about the centre by Strength * r^2 * p radians; what comes from
// outside the picture is transparent black. The result fades into the target.

void main() {
  float p = Progress * 0.01;
  vec2 d = uv - vec2(0.5);
  float r = length(d);
  float theta = (r > 0.0 ? atan(d.y, d.x) : 0.0) + Strength * r * r * p;
  vec2 q = vec2(0.5) + r * vec2(cos(theta), sin(theta));
  bool inside = all(greaterThanEqual(q, vec2(0.0))) && all(lessThanEqual(q, vec2(1.0)));
  vec4 a = inside ? texture(Texture0, q) : vec4(0.0);
  fragColor = mix(a, texture(Texture1, uv), p);
}
