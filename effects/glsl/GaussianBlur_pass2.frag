// GaussianBlur, pass 2 (vertical, from pass 1's result). c[0].x = height / BlurAmount.
// Same taps and weights as pass 1, along y.

const float kWeight[19] = float[19](0.03887254, 0.043173481, 0.04736194, 0.051319249, 0.05492492,
                                   0.058062654, 0.060626529, 0.062526897, 0.063695587, 0.03887254,
                                   0.063695587, 0.062526897, 0.060626529, 0.058062654, 0.05492492,
                                   0.051319249, 0.04736194, 0.043173481, 0.03887254);

void main() {
  float step = 1.0 / c[0].x;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 19; ++i)
    sum += texture(Texture0, clamp(vec2(uv.x, uv.y + float(i - 8) * step), 0.0, 1.0)) * kWeight[i];
  fragColor = sum;
}
