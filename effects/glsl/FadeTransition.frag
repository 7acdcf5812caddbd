#version 330 core
// FadeTransition: a plain cross-fade from the input to the target.
in vec2 uv;
uniform vec4 c[16];  // c0.x Progress
uniform sampler2D Texture0;
uniform sampler2D Texture1;
out vec4 fragColor;

void main() {
  float p = c[0].x * 0.01;
  fragColor = mix(texture(Texture0, uv), texture(Texture1, uv), p);
}
