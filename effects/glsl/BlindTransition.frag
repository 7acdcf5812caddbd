// BlindTransition: horizontal strips counted from the top; in each the target
// covers the upper part, growing downwards.

void main() {
  float p = Progress * 0.01;
  float f = fract(uv.y * NumberOfBlinds);
  vec4 a = texture(Texture0, uv);
  vec4 b = texture(Texture1, uv);
  fragColor = f < p ? b : a;
}
