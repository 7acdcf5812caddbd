#version 330 core
// Pinch: c[0].xy Center, c[1].x Radius, c[2].x Strength, c[3].x AspectRatio.
// Pulls the neighbourhood of the centre towards it; the effective radius rises
// and falls with Radius through the sine.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  float radius = c[1].x;
  float k = abs(radius * sin(8.0 * radius)) + 0.00000001;
  vec2 e = c[0].xy - uv;
  float dist = length(vec2(e.x, e.y / c[3].x));
  float a = clamp(1.0 - dist / k, 0.0, 1.0);
  fragColor = texture(Texture0, uv + c[2].x * a * e);
}
