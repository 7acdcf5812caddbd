#version 330 core
// NormalBlend: the target (unit 1, stretched) laid over the input, premultiplied "over".
in vec2 uv;
uniform sampler2D Texture0;
uniform sampler2D Texture1;
out vec4 fragColor;

void main() {
  vec4 s = texture(Texture0, uv);
  vec4 d = texture(Texture1, uv);
  fragColor = d + (1.0 - d.a) * s;
}
