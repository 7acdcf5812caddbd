// Toon: posterises the straight colour to floor(Levels) levels.

void main() {
  vec4 s = texture(Texture0, uv);
  float n = floor(Levels);
  // A transparent pixel has no straight colour; it stays transparent black.
  vec3 straight = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
  // 8-bit colours put n * straight exactly on a level for many values; the
  // nudge, far below 1/255, keeps rounding from dropping those a level.
  fragColor = vec4(s.a * (floor(n * straight + 0.002) / n), s.a);
}
