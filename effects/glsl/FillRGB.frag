#version 330 core
// FillRGB: c[0].rgb the fill colour, premultiplied by each pixel's own alpha.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  float a = texture(Texture0, uv).a;
  fragColor = vec4(c[0].rgb * a, a);
}
