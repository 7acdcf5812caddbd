#version 330 core
// DirectionalBlur: c[0].x Angle in degrees, c[1].x BlurAmount. Sixteen samples
// trailing behind the pixel (k = 1..16, the pixel itself excluded), so content
// also moves along the direction.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  float theta = c[0].x * 3.14159265 / 180.0;
  vec2 dir = vec2(cos(theta), sin(theta)) * (0.001 * c[1].x);
  vec4 sum = vec4(0.0);
  for (int k = 1; k <= 16; ++k)
    sum += texture(Texture0, uv - dir * float(k));
  fragColor = sum / 16.0;
}
