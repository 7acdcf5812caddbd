// FadeTransition: a plain cross-fade from the input to the target.

void main() {
  float p = Progress * 0.01;
  fragColor = mix(texture(Texture0, uv), texture(Texture1, uv), p);
}
