#version 330 core
// SmoothMagnify: c[0].xy Center, c[1].x InnerRadius, c[2].x OuterRadius,
// c[3].x Magnification, c[4].x AspectRatio. Full magnification inside the inner
// radius, none beyond the outer one, a smoothstep blend of positions between.
in vec2 uv;
uniform vec4 c[16];
uniform sampler2D Texture0;
out vec4 fragColor;

void main() {
  vec2 center = c[0].xy;
  float inner = c[1].x;
  float ring = max(inner, c[2].x) - inner;
  vec2 d = uv - center;
  float dist = length(vec2(d.x, d.y / c[4].x));
  // A ring without width is a hard edge at the inner radius, as Magnify has.
  float t = ring > 0.0 ? clamp((dist - inner) / ring, 0.0, 1.0) : step(inner, dist);
  float s = t * t * (3.0 - 2.0 * t);
  vec2 m = center + d / c[3].x;
  fragColor = texture(Texture0, m + s * (uv - m));
}
