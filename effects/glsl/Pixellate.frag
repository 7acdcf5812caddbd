// Pixellate: each pixel shows the colour at the centre of its block; BlockCount blocks along each
// axis.

void main() {
  float n = BlockCount;
  // A pixel centre exactly on a block edge goes to the block that exact
  // arithmetic gives, whatever the rounding of uv.
  fragColor = texture(Texture0, (floor(uv * n + 0.000244140625) + 0.5) / n);
}
