#version 330 core
// Wave: c[0].x Time, c[1].x WaveSize. Three circular wave trains, two of them
// moving with Time, summed into one diagonal displacement.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  float time = c[0].x;
  float size = c[1].x;
  float s = sin(size * length(vec2(uv.x + time - 0.128, uv.y - 0.128))) +
            sin(size * length(uv - vec2(0.64))) +
            sin(size * length(vec2(uv.x - 0.192, uv.y + time * 0.142857149 - 0.64)));
  fragColor = texture(Texture0, uv + s / size);
}
