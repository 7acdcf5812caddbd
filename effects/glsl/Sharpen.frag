#version 330 core
// Sharpen: adds c0.x times the difference of two diagonal neighbours.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec4 s = texture(Texture0, uv);
  vec4 m = texture(Texture0, uv - 0.003);
  vec4 p = texture(Texture0, uv + 0.003);
  fragColor = vec4(s.rgb + c[0].x * (m.rgb - p.rgb), s.a);
}
