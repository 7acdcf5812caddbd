// The internal noise picture: layout and the statistics the transitions rely on.
#include <gtest/gtest.h>

#include <cmath>

#include "shader/fx_resources.h"
#include "core/fx_core.h"

namespace {

// Mean and population standard deviation of one 8-bit channel over the whole picture.
struct TChannelStats {
  double Mean = 0, Deviation = 0;
};

double At(const TfxRawPicture& p, int x, int y, int channel) {
  // The wrap works for negative and overflowing coordinates: with a width of 512, -1 % 512 = -1,
  // then +512 = 511, then % 512 = 511.
  x = (x % p.Width + p.Width) % p.Width;
  y = (y % p.Height + p.Height) % p.Height;
  // Channel c selects byte c of the 32-bit pixel; channel 3 is alpha.
  return double((p.Pixels[size_t(y) * size_t(p.Width) + size_t(x)] >> (8 * channel)) & 255u);
}

// Takes two passes: the mean first, then squared deviations divided by n rather than n - 1.
TChannelStats Stats(const TfxRawPicture& p, int c) {
  TChannelStats s;
  const double n = double(p.Width) * p.Height;
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) s.Mean += At(p, x, y, c);
  s.Mean /= n;
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) s.Deviation += std::pow(At(p, x, y, c) - s.Mean, 2);
  s.Deviation = std::sqrt(s.Deviation / n);
  return s;
}

// Correlation of channel a at (x, y) with channel b at (x + dx, y), wrapping.
double Correlation(const TfxRawPicture& p, int a, int b, int dx) {
  const TChannelStats sa = Stats(p, a), sb = Stats(p, b);
  double sum = 0;
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x)
      sum += (At(p, x, y, a) - sa.Mean) * (At(p, x + dx, y, b) - sb.Mean);
  // Dividing by n and by both deviations gives Pearson's correlation, ranging from -1 to 1.
  return sum / (double(p.Width) * p.Height * sa.Deviation * sb.Deviation);
}

TEST(Clouds, IsA512SquareOpaquePictureFoundIgnoringCase) {
  const TfxRawPicture p = LoadRawPicture("CLOUDS");
  ASSERT_EQ(p.Width, 512);
  ASSERT_EQ(p.Height, 512);
  // Alpha is checked on every 97th pixel only.
  for (int i = 0; i < 512 * 512; i += 97) EXPECT_EQ(p.Pixels[i] >> 24, 255u);
  EXPECT_EQ(LoadRawPicture("clouds").Pixels, p.Pixels);
  EXPECT_THROW(LoadRawPicture("rain"), EfxResNotFound);
}

TEST(Clouds, ChannelsHaveTheDesignedMeanAndSpread) {
  const TfxRawPicture p = LoadRawPicture("clouds");
  for (int c = 0; c < 3; ++c) {
    const TChannelStats s = Stats(p, c);
    EXPECT_NEAR(s.Mean, 125, 3) << "channel " << c;
    EXPECT_GE(s.Deviation, 33.5) << "channel " << c;
    EXPECT_LE(s.Deviation, 36.5) << "channel " << c;
  }
}

TEST(Clouds, IsSmoothOverSixteenPixelsAndIndependentBeyond) {
  const TfxRawPicture p = LoadRawPicture("clouds");
  for (int c = 0; c < 3; ++c) {
    // Neighbours 4 pixels apart stay strongly alike. At 16 pixels they are partly alike, and at 64
    // pixels they are essentially independent.
    EXPECT_GT(Correlation(p, c, c, 4), 0.85) << "smooth up close, channel " << c;
    const double at16 = Correlation(p, c, c, 16);
    EXPECT_GT(at16, 0.3) << "channel " << c;
    EXPECT_LT(at16, 0.75) << "channel " << c;
    EXPECT_LT(std::fabs(Correlation(p, c, c, 64)), 0.1) << "channel " << c;
  }
  // The three channels at the same pixel are close to uncorrelated.
  EXPECT_LT(std::fabs(Correlation(p, 0, 1, 0)), 0.15);
  EXPECT_LT(std::fabs(Correlation(p, 1, 2, 0)), 0.15);
  EXPECT_LT(std::fabs(Correlation(p, 0, 2, 0)), 0.15);
}

TEST(Clouds, TilesSeamlessly) {
  // Across the wrap the step between neighbours is no larger than inside.
  const TfxRawPicture p = LoadRawPicture("clouds");
  double seam = 0, inside = 0;
  for (int y = 0; y < 512; ++y)
    for (int c = 0; c < 3; ++c) {
      // `y` is also used as the column index, so each iteration compares the left/right seam and
      // the top/bottom seam. Column and row 255/256 give the baseline.
      seam += std::fabs(At(p, 511, y, c) - At(p, 0, y, c)) + std::fabs(At(p, y, 511, c) - At(p, y, 0, c));
      inside += std::fabs(At(p, 255, y, c) - At(p, 256, y, c)) + std::fabs(At(p, y, 255, c) - At(p, y, 256, c));
    }
  // A seam up to 1.5 times the interior step still counts as seamless.
  EXPECT_LT(seam, inside * 1.5);
}

}  // namespace
