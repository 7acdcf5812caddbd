#version 330 core
// Bands: c[0].x BandDensity, c[1].x BandIntensity. Vertical stripes: a tangent
// of u added to the colour; the target's clamp turns its poles white and black.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec4 s = texture(Texture0, uv);
  // Bounded so that a pole computed as an infinity cannot meet an intensity of 0.
  float t = 0.5 * c[1].x * clamp(tan(c[0].x * uv.x), -1e6, 1e6);
  fragColor = vec4(s.r + t, s.g + t, s.b + t, s.a);
}
