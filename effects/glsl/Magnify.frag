#version 330 core
// Magnify: c[0].xy Center, c[1].x Radius, c[2].x Magnification, c[3].x AspectRatio.
// A lens with a hard edge; the radius is in picture widths.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec2 center = c[0].xy;
  vec2 d = uv - center;
  float dist = length(vec2(d.x, d.y / c[3].x));
  fragColor = texture(Texture0, dist < c[1].x ? center + d / c[2].x : uv);
}
