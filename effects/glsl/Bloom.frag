// Bloom.

const vec3 kLuma = vec3(0.3, 0.59, 0.11);

void main() {
  vec4 s = texture(Texture0, uv);
  vec3 straight = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
  vec3 base = mix(vec3(dot(straight, kLuma)), straight, BaseSaturation) * BaseIntensity;
  vec3 bloom = clamp((straight - 0.25) * (4.0 / 3.0), 0.0, 1.0);
  bloom = mix(vec3(dot(bloom, kLuma)), bloom, BloomSaturation) * BloomIntensity;
  vec3 t = base * (1.0 - clamp(bloom, 0.0, 1.0)) + bloom;
  fragColor = vec4(t * s.a, s.a);
}
