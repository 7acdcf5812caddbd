// Gloom: Bloom on the inverted straight colour, inverted back.

const vec3 kLuma = vec3(0.3, 0.59, 0.11);

void main() {
  vec4 s = texture(Texture0, uv);
  vec3 straight = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
  vec3 n = 1.0 - straight;
  vec3 gloom = clamp((0.75 - straight) * (4.0 / 3.0), 0.0, 1.0);
  gloom = mix(vec3(dot(gloom, kLuma)), gloom, GloomSaturation) * GloomIntensity;
  vec3 base = mix(vec3(dot(n, kLuma)), n, BaseSaturation) * BaseIntensity;
  vec3 t = 1.0 - (base * (1.0 - clamp(gloom, 0.0, 1.0)) + gloom);
  fragColor = vec4(t * s.a, s.a);
}
