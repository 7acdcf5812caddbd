#version 330 core
// WaveTransition: c[0].x Progress (0..100). Rows of the input shift sideways
// along a sine of the row; what comes from outside the picture is transparent
// black. The result fades into the target.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
uniform sampler2D Texture1;
out vec4 fragColor;

void main() {
  float p = c[0].x * 0.01;
  vec2 q = vec2(uv.x + 0.1 * p * sin(20.0 * uv.y + 14.0 * p), uv.y);
  bool inside = all(greaterThanEqual(q, vec2(0.0))) && all(lessThanEqual(q, vec2(1.0)));
  vec4 a = inside ? texture(Texture0, q) : vec4(0.0);
  fragColor = mix(a, texture(Texture1, uv), p);
}
