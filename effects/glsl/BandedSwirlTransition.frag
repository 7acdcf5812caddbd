#version 330 core
// BandedSwirlTransition: the input turns about the centre in rings whose twist
// alternates with the distance, while it fades into the target.
in vec2 uv;
uniform vec4 c[16];  // c0.x Progress, c1.x twistAmount, c2.x frequency, c3.xy center
uniform sampler2D Texture0;
uniform sampler2D Texture1;
out vec4 fragColor;

void main() {
  float p = c[0].x * 0.01;
  vec2 center = c[3].xy;
  vec2 d = uv - center;
  float r = length(d);
  // atan(0, 0) is undefined; at the centre any angle will do, as r is 0 there.
  float theta = r > 0.0 ? atan(d.y, d.x) : 0.0;
  theta += sin(r * c[2].x) * c[1].x * p;
  vec2 q = fract(center + r * vec2(cos(theta), sin(theta)));
  fragColor = mix(texture(Texture0, q), texture(Texture1, uv), p);
}
