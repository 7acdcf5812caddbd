#version 330 core
// Bloom: c[0].x BloomIntensity, c[1].x BaseIntensity, c[2].x BloomSaturation,
// c[3].x BaseSaturation.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

const vec3 kLuma = vec3(0.3, 0.59, 0.11);

void main() {
  vec4 s = texture(Texture0, uv);
  vec3 straight = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
  vec3 base = mix(vec3(dot(straight, kLuma)), straight, c[3].x) * c[1].x;
  vec3 bloom = clamp((straight - 0.25) * (4.0 / 3.0), 0.0, 1.0);
  bloom = mix(vec3(dot(bloom, kLuma)), bloom, c[2].x) * c[0].x;
  vec3 t = base * (1.0 - clamp(bloom, 0.0, 1.0)) + bloom;
  fragColor = vec4(t * s.a, s.a);
}
