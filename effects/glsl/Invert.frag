#version 330 core
// Invert: premultiplied inversion, alpha kept.
in vec2 uv;
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec4 s = texture(Texture0, uv);
  fragColor = vec4(vec3(s.a) - s.rgb, s.a);
}
