#version 330 core
// Toon: posterises the straight colour to floor(c0.x) levels.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec4 s = texture(Texture0, uv);
  float n = floor(c[0].x);
  // A transparent pixel has no straight colour; it stays transparent black.
  vec3 straight = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
  // 8-bit colours put n * straight exactly on a level for many values; the
  // nudge, far below 1/255, keeps rounding from dropping those a level.
  fragColor = vec4(s.a * (floor(n * straight + 0.002) / n), s.a);
}
