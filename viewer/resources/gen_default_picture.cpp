// Build-time generator of the viewer's default picture: a 1920 x 1200 JPEG of a
// lake at dusk under mountains. Sharp ridges, tree silhouettes, stars, glitter
// and fine ripples give the distortion and blur effects something to show.
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1200;
constexpr int kSamples = 2;  // per axis, for smooth silhouettes
constexpr double kHorizon = 0.64;
constexpr double kSunU = 0.68, kSunV = 0.36, kSunR = 0.045;

struct TColor {
  double r, g, b;
};
TColor operator+(TColor a, TColor b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
TColor operator*(TColor a, double k) { return {a.r * k, a.g * k, a.b * k}; }
TColor Mix(TColor a, TColor b, double t) { return a * (1 - t) + b * t; }
TColor Rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

double Smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

uint32_t Hash(int64_t x, int64_t y, uint32_t seed) {
  uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Full ^ seed;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return uint32_t(h >> 32);
}
double Rand(int64_t x, int64_t y, uint32_t seed) { return Hash(x, y, seed) / 4294967296.0; }

double Noise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int64_t ix = int64_t(fx), iy = int64_t(fy);
  const double tx = x - fx, ty = y - fy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = Rand(ix, iy, seed), b = Rand(ix + 1, iy, seed);
  const double c = Rand(ix, iy + 1, seed), d = Rand(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

double Fbm(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise(x, y, seed + uint32_t(i) * 101u);
    norm += amp;
    x *= 2.03;
    y *= 2.03;
    amp *= 0.5;
  }
  return sum / norm;
}

// Sharp-crested ridges: folded noise, so peaks come to points.
double Ridge(double u, uint32_t seed, double freq, int octaves = 7) {
  double sum = 0, amp = 0.5, norm = 0, x = u * freq;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * (1 - std::fabs(2 * Noise(x, 0.5, seed + uint32_t(i) * 31u) - 1));
    norm += amp;
    x *= 2.1;
    amp *= 0.5;
  }
  return sum / norm;
}

struct TRange {
  double base, height, freq;
  uint32_t seed;
  TColor near, haze;
};

const TRange kRanges[] = {
    {0.55, 0.30, 2.2, 11, Rgb(124, 96, 150), Rgb(214, 150, 160)},
    {0.60, 0.20, 3.4, 23, Rgb(72, 50, 104), Rgb(150, 100, 140)},
    {0.64, 0.10, 5.0, 37, Rgb(34, 26, 58), Rgb(80, 56, 96)},
};

// Top of each range (in v, downwards) for a column.
double RangeTop(const TRange& r, double u, int octaves = 7) {
  const double h = Ridge(u, r.seed, r.freq, octaves);
  return r.base - r.height * h * h;
}

// What a column needs, worked out once per sub-sample column: the ridge tops,
// their broad slopes (for facet light) and the shore line.
struct TColumn {
  double top[3];
  double slope[3];
  double shore;
};

TColumn MakeColumn(double u) {
  TColumn c{};
  for (int i = 0; i < 3; ++i) {
    c.top[i] = RangeTop(kRanges[i], u);
    // Broad facets only: the slope of the coarse outline.
    c.slope[i] = (RangeTop(kRanges[i], u + 0.002, 3) - RangeTop(kRanges[i], u - 0.002, 3)) / 0.004;
  }
  c.shore = 0.86 + 0.05 * Fbm(u * 7, 0.3, 61, 4);
  return c;
}

TColor Sky(double u, double v) {
  const TColor top = Rgb(14, 18, 64), mid = Rgb(98, 58, 140), low = Rgb(250, 140, 90);
  TColor c = v < 0.35 ? Mix(top, mid, Smooth(0.0, 0.35, v)) : Mix(mid, low, Smooth(0.35, kHorizon, v));
  // Warm glow around the sun.
  const double dx = (u - kSunU) * kWidth / kHeight, dy = v - kSunV;
  const double d = std::sqrt(dx * dx + dy * dy);
  c = c + Rgb(255, 170, 90) * (0.6 * std::exp(-d * 6));
  // Thin streaks of cloud, lit from below.
  const double streak = Fbm(u * 6, v * 40, 5, 5);
  const double cloud = Smooth(0.55, 0.75, streak) * Smooth(0.08, 0.25, v) * (1 - Smooth(0.42, 0.52, v));
  c = Mix(c, Mix(Rgb(255, 150, 160), Rgb(255, 210, 150), Smooth(0.2, 0.5, v)), cloud * 0.8);
  // Stars fade out towards the horizon.
  const int64_t sx = int64_t(u * kWidth), sy = int64_t(v * kHeight);
  if (Rand(sx, sy, 77) > 0.9975) c = c + Rgb(255, 255, 235) * ((1 - Smooth(0.05, 0.35, v)) * Rand(sx, sy, 78));
  // The sun disc with a soft rim.
  c = Mix(c, Rgb(255, 240, 200), 1 - Smooth(kSunR * 0.92, kSunR, d));
  return c;
}

TColor Land(double u, double v, const TColumn& col) {
  TColor c = Sky(u, v);
  const double x = u * kWidth / kHeight;
  for (int i = 0; i < 3; ++i) {
    const TRange& r = kRanges[i];
    if (v < col.top[i]) continue;
    const double depth = Smooth(col.top[i], r.base + 0.02, v);
    TColor m = Mix(r.haze, r.near, depth * 0.8 + 0.2);
    // Faces towards the sun (on the right) catch its light; rock texture and
    // gullies running down the slopes break the faces up.
    m = m * (0.9 + 0.25 * std::clamp(-col.slope[i] * 0.5, -1.0, 1.0));
    const double rock = Fbm(x * 40 + v * 30, v * 40, r.seed + 3, 6);
    m = m * (0.75 + 0.5 * rock);
    if (i == 0 && v < col.top[i] + 0.05 * Fbm(x * 30, v * 20, 9, 4) * Smooth(0.45, 0.32, col.top[i]))
      m = Mix(m, Rgb(252, 232, 240), 0.8);  // snow on the high crests
    c = m;
  }
  return c;
}

// Pine silhouettes standing on the near shore.
bool Tree(double u, double v, const TColumn& col) {
  const double x = u * kWidth / kHeight;
  const int cell = int(std::floor(x * 26));
  for (int k = cell - 1; k <= cell + 1; ++k) {
    const double centre = (k + 0.5 + (Rand(k, 0, 91) - 0.5) * 0.6) / 26;
    const double height = 0.07 + 0.17 * Rand(k, 1, 91);
    // Fewer trees in the middle, where the lake opens out.
    const double mid = std::fabs(centre * kHeight / kWidth - 0.5);
    if (Rand(k, 2, 91) > Smooth(0.12, 0.32, mid) * 1.3) continue;
    const double t = (col.shore + 0.015 - v) / height;  // 0 at the foot, 1 at the tip
    if (t < 0 || t > 1) continue;
    const double tiers = 0.55 + 0.45 * std::fabs(std::sin(t * 20 + k));
    const double half = (1 - t) * height * 0.2 * tiers;
    if (std::fabs(x - centre) < half + 0.0012) return true;
  }
  return false;
}

TColor Scene(double u, double v, const TColumn& col) {
  const TColor pine = Rgb(12, 18, 24);
  if (Tree(u, v, col)) return pine;
  if (v < kHorizon) return Land(u, v, col);
  if (v < col.shore) {
    // The lake: the mirrored landscape, broken by ripples, with glitter under the sun.
    const double depth = (v - kHorizon) / (col.shore - kHorizon);
    const double wave = std::sin(v * 700 + 5 * Fbm(u * 20, v * 150, 71, 3)) * 0.0025 * (0.3 + depth);
    const double mv = 2 * kHorizon - v;
    TColumn mcol = MakeColumn(u + wave);
    TColor c = Land(u + wave, mv, mcol) * (0.78 - 0.25 * depth);
    const double glitter = std::exp(-std::pow((u - kSunU) * 7 / (0.3 + depth), 2)) *
                           Smooth(0.62, 0.8, Noise(u * 300, v * 1400, 83));
    c = c + Rgb(255, 210, 150) * glitter * 0.9;
    if (Tree(u, 2 * col.shore - v, col)) c = Mix(c, pine, 0.7);  // reflected trees
    return c;
  }
  // Dark grassy shore with fine blades.
  const double grass = Fbm(u * 400, v * 60, 97, 4);
  return Mix(Rgb(18, 30, 24), Rgb(52, 70, 44), grass) * (1 - 0.5 * Smooth(0.88, 1.0, v));
}

uint8_t ToByte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_default_picture OUTPUT.jpg\n");
    return 2;
  }
  QImage img(kWidth, kHeight, QImage::Format_RGB32);
  std::vector<TColumn> cols(size_t(kWidth) * kSamples);
  for (size_t sx = 0; sx < cols.size(); ++sx) cols[sx] = MakeColumn((sx + 0.5) / cols.size());
  for (int y = 0; y < kHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      TColor sum{0, 0, 0};
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
          const size_t sx = size_t(x) * kSamples + size_t(i);
          const double u = (sx + 0.5) / cols.size();
          const double v = (y * kSamples + j + 0.5) / (kHeight * kSamples);
          sum = sum + Scene(u, v, cols[sx]);
        }
      sum = sum * (1.0 / (kSamples * kSamples));
      line[x] = qRgb(ToByte(sum.r), ToByte(sum.g), ToByte(sum.b));
    }
  }
  QImageWriter writer(QString::fromLocal8Bit(argv[1]), "jpeg");
  writer.setQuality(95);
  if (!writer.write(img)) {
    std::fprintf(stderr, "gen_default_picture: %s\n", qPrintable(writer.errorString()));
    return 1;
  }
  return 0;
}
