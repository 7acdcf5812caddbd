// GaussianBlur, pass 1 (horizontal, from the input). c[0].x = width / BlurAmount,
// so one step is BlurAmount pixels. Nineteen taps at -8..+10 steps; the weights
// are deliberately asymmetric about the pixel. Tap positions clamp to 0..1.

const float kWeight[19] = float[19](0.03887254, 0.043173481, 0.04736194, 0.051319249, 0.05492492,
                                   0.058062654, 0.060626529, 0.062526897, 0.063695587, 0.03887254,
                                   0.063695587, 0.062526897, 0.060626529, 0.058062654, 0.05492492,
                                   0.051319249, 0.04736194, 0.043173481, 0.03887254);

void main() {
  float step = 1.0 / c[0].x;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 19; ++i)
    sum += texture(Texture0, clamp(vec2(uv.x + float(i - 8) * step, uv.y), 0.0, 1.0)) * kWeight[i];
  fragColor = sum;
}
