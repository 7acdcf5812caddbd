#version 330 core
// DisolveTransition: pixels switch to the target in the order of the noise.
in vec2 uv;
uniform vec4 c[16];  // c0.x Progress, c1.x randomSeed
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform sampler2D Texture2;  // clouds
out vec4 fragColor;

void main() {
  float p = c[0].x * 0.01;
  float n = texture(Texture2, fract(uv + c[1].x)).r;
  vec4 a = texture(Texture0, uv);
  vec4 b = texture(Texture1, uv);
  fragColor = n <= p ? b : a;
}
