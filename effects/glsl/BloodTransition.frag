#version 330 core
// BloodTransition: each column of the input runs down by its own noise amount;
// the target comes down behind it from the top edge.
in vec2 uv;
uniform vec4 c[16];  // c0.x Progress, c1.x RandomSeed
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform sampler2D Texture2;  // clouds
out vec4 fragColor;

void main() {
  float p = c[0].x * 0.01;
  // One row of the noise, picked by the seed, gives every column its value.
  float n = texture(Texture2, vec2(uv.x, c[1].x)).r;
  float s = min(p * n + p, 1.0);
  vec2 q = vec2(uv.x, uv.y - s);
  vec4 a = texture(Texture0, q);
  vec4 b = texture(Texture1, fract(q));
  fragColor = q.y > 0.0 ? a : b;
}
