#version 330 core
// ColorKeyAlpha: c[0].x ColorKey (red of the key), c[1].x Tolerance.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec4 s = texture(Texture0, uv);
  vec3 key = vec3(c[0].x, 0.0, 0.0);
  bool match = all(lessThan(abs(s.rgb - key), vec3(c[1].x)));
  fragColor = match ? vec4(0.0) : s;
}
