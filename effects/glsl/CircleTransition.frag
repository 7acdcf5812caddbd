#version 330 core
// CircleTransition: a soft-rimmed circle about the centre, filled with the
// target, grows over the input.
in vec2 uv;
uniform vec4 c[16];  // c0.x Progress, c1.x FuzzyAmount, c2.x CircleSize, c3.xy CenterPoint
uniform sampler2D Texture0;
uniform sampler2D Texture1;
out vec4 fragColor;

void main() {
  float p = c[0].x * 0.01;
  float w = 2.0 * c[1].x;
  float e = length(uv - c[3].xy) - p * (c[2].x + w);
  // Without fuzziness the rim has no width: the hard edge, its radius on the input's side.
  float t = w > 0.0 ? clamp((e + w) / max(w, 1e-30), 0.0, 1.0) : step(0.0, e);
  fragColor = mix(texture(Texture1, uv), texture(Texture0, uv), t);
}
