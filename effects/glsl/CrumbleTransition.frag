#version 330 core
// CrumbleTransition: noise-shaped pieces scatter up to halfway and settle
// again, while the input cross-fades into the target.
in vec2 uv;
uniform vec4 c[16];  // c0.x Progress, c1.x randomSeed
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform sampler2D Texture2;  // clouds
out vec4 fragColor;

void main() {
  float p = c[0].x * 0.01;
  float k = p <= 0.5 ? 2.0 * p : 2.0 - 2.0 * p;
  vec4 nz = texture(Texture2, vec2(0.2 * uv.x, fract(0.2 * uv.y + min(c[1].x, 0.9))));
  vec2 o = 2.0 * nz.rg - 1.0;
  vec2 q = fract(uv + k * o);
  fragColor = mix(texture(Texture0, q), texture(Texture1, q), p);
}
