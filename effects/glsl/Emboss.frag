#version 330 core
// Emboss: a grey relief from the difference of two diagonal neighbours.
// c0.x amount, c1.x separation in thousandths of the picture.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  float amount = c[0].x;
  vec2 d = vec2(0.001 * c[1].x);
  vec4 p = texture(Texture0, uv + d);
  vec4 m = texture(Texture0, uv - d);
  vec3 e = 0.5 + amount * (p.rgb - m.rgb);
  float y = (e.r + e.g + e.b) * 0.33333334;
  fragColor = vec4(y, y, y, 1.0 + amount * (p.a - m.a));
}
