// Build-time generator of the "clouds" noise picture: 512 x 512, tiling,
// opaque, three independent smooth noise fields (red, green, blue).
// Output layout: width, height (little-endian int32), then B,G,R,A pixels.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
constexpr int kSize = 512;
constexpr double kSigma = 9.5;     // correlation ~0.5 at 16 px, ~0 beyond 64 px
constexpr double kMean = 125.0;
constexpr double kDeviation = 35.0;

// SplitMix64: small, reproducible, good enough for white noise.
struct TRandom {
  uint64_t s;
  double Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return double(z >> 11) / double(1ull << 53) - 0.5;
  }
};

// Circular (wrap-around) Gaussian blur along rows, then along columns, so the field tiles.
std::vector<double> SmoothField(uint64_t seed) {
  TRandom rnd{seed};
  std::vector<double> a(kSize * kSize), b(kSize * kSize);
  for (double& v : a) v = rnd.Next();
  const int radius = int(std::ceil(kSigma * 4));
  std::vector<double> k(2 * radius + 1);
  for (int i = -radius; i <= radius; ++i) k[i + radius] = std::exp(-i * i / (2 * kSigma * kSigma));
  auto wrap = [](int i) { return (i % kSize + kSize) % kSize; };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      double s = 0;
      for (int i = -radius; i <= radius; ++i) s += k[i + radius] * a[y * kSize + wrap(x + i)];
      b[y * kSize + x] = s;
    }
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      double s = 0;
      for (int i = -radius; i <= radius; ++i) s += k[i + radius] * b[wrap(y + i) * kSize + x];
      a[y * kSize + x] = s;
    }
  double mean = 0, var = 0;
  for (double v : a) mean += v;
  mean /= a.size();
  for (double v : a) var += (v - mean) * (v - mean);
  const double dev = std::sqrt(var / a.size());
  for (double& v : a) v = kMean + (v - mean) / dev * kDeviation;
  return a;
}

uint8_t ToByte(double v) { return uint8_t(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fx_gen_clouds OUTPUT\n");
    return 2;
  }
  const auto red = SmoothField(0x5EED0001), green = SmoothField(0x5EED0002),
             blue = SmoothField(0x5EED0003);
  std::vector<uint8_t> out(8 + kSize * kSize * 4);
  const int32_t dims[2] = {kSize, kSize};
  for (int i = 0; i < 8; ++i) out[i] = uint8_t(dims[i / 4] >> (8 * (i % 4)));
  for (int p = 0; p < kSize * kSize; ++p) {
    uint8_t* px = &out[8 + p * 4];
    px[0] = ToByte(blue[p]);
    px[1] = ToByte(green[p]);
    px[2] = ToByte(red[p]);
    px[3] = 255;
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "fx_gen_clouds: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
