// BandedSwirl: A swirl whose direction alternates in rings: a trapezoid wave between 1 and -1 over
// the fractional ring position. Positions off the picture wrap.

void main() {
  // The band ramps make the angle change by hundreds of radians per picture
  // width, so the last bit of an interpolated uv moves the sample by a texel.
  // The pixel centre divided by the size (input and output sizes agree) is the
  // exact (x + 0.5) / W the CPU kernel starts from.
  vec2 p = gl_FragCoord.xy / vec2(textureSize(Texture0, 0));
  vec2 center = Center;
  float ar = AspectRatio;
  vec2 d = vec2(p.x - center.x, (p.y - center.y) / ar);
  float dist = length(d);
  // atan(0, 0) is undefined; the centre stays in place whatever its angle.
  float theta = dist > 0.0 ? atan(d.y, d.x) : 0.0;
  float phi = fract(dist * Bands);
  float w = phi < 0.25 ? 1.0
          : phi < 0.5  ? 1.0 - 8.0 * (phi - 0.25)
          : phi < 0.75 ? -1.0
                       : 8.0 * (phi - 0.75) - 1.0;
  theta = theta + Strength * w * dist;
  vec2 q = vec2(center.x + dist * cos(theta), center.y + dist * ar * sin(theta));
  fragColor = texture(Texture0, q);
}
