// NormalBlend: the target (unit 1, stretched) laid over the input, premultiplied "over".

void main() {
  vec4 s = texture(Texture0, uv);
  vec4 d = texture(Texture1, uv);
  fragColor = d + (1.0 - d.a) * s;
}
