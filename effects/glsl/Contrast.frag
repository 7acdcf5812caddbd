#version 330 core
// Contrast: c[0].x Brightness, c[1].x Contrast, on the straight colour.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec4 s = texture(Texture0, uv);
  vec3 straight = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
  vec3 t = (straight - 0.5) * max(c[1].x, 0.0) + c[0].x + 0.5;
  fragColor = vec4(t * s.a, s.a);
}
