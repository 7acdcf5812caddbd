#version 330 core
// Sepia: blends by c0.x towards a brown tone made from the channel sum.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec4 s = texture(Texture0, uv);
  float amount = c[0].x;
  float sum = s.r + s.g + s.b;
  vec3 tone = sum * vec3(0.26666668, 0.13333334, 0.06666667);
  fragColor = vec4((1.0 - amount) * s.rgb + amount * tone, s.a);
}
