// Fill: the fill colour, written unchanged.

void main() { fragColor = Color; }
