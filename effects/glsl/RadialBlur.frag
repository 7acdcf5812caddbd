#version 330 core
// RadialBlur: c[0].xy Center (texture coordinates), c[1].x BlurAmount. Fifteen
// samples along the ray from the centre, from the pixel out to
// 1 + 0.02 x BlurAmount times its distance.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec2 center = c[0].xy;
  vec2 d = uv - center;
  vec4 sum = vec4(0.0);
  for (int k = 0; k <= 14; ++k)
    sum += texture(Texture0, center + d * (1.0 + c[1].x * 0.02 * float(k) / 14.0));
  fragColor = sum / 15.0;
}
